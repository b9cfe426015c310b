// SPDX-License-Identifier: BSD-2-Clause
// The command line: the options of `samna convert` and `samna info`, and their help. Numbers are
// taken as text and read by the tool itself, so that a wrong one is told in the tool's words.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace samna::cli {

struct ConvertOptions {
  std::vector<std::string> files;    // FILE...; "-" is standard input
  std::vector<std::string> folders;  // -r DIR...; with -r, folders named as FILE are walked too
  std::string output;                // -o: a file for one input, else a folder
  std::string to = "text";
  std::string charset = "CP437";
  std::string filter;  // empty: the core searches for the filter
  std::string report;
  std::string width;      // as given; read by readNumbers()
  std::string jobsText;   // as given
  std::string maxStream;  // as given: a count, or "none"
  std::string salvage;    // "", "chain" (--salvage) or "all"
  uint32_t widthColumns = 0;
  unsigned jobs = 0;         // 0: one per core
  uint64_t streamLimit = 0;  // samna_options' max_stream
  bool offsets = false;
  bool layout = false;
  bool skipExisting = false;
  bool strict = false;
  bool acceptAny = false;
  bool dryRun = false;
  bool quiet = false;
};

struct InfoOptions {
  std::vector<std::string> files;
  std::string charset = "CP437";
  std::string filter;
  std::string maxStream;
  std::string salvage;
  uint64_t streamLimit = 0;
  bool json = false;
};

// The core's format names, "text, markdown, ..." in its order.
std::string formatNames();

void addConvertOptions(CLI::App &command, ConvertOptions &options);
void addInfoOptions(CLI::App &command, InfoOptions &options);
// The footer of the tool's own --help.
std::string toolFooter();

// The core's salvage mode of "--salvage" as given ("", "chain", "all"); -1 for another word.
int salvageMode(const std::string &given);

// Reads the numbers given as text; false with `error` set, in the tool's words.
bool readNumbers(ConvertOptions &options, std::string &error);
bool readNumbers(InfoOptions &options, std::string &error);

}  // namespace samna::cli
