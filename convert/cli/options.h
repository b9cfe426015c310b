// The command line: the options of `samna convert` and `samna info`, and their help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace samna::cli {

struct ConvertOptions {
  std::vector<std::string> files;    // FILE...; "-" is standard input
  std::vector<std::string> folders;  // -r DIR...; with -r, folders named as FILE are walked too
  std::string output;                // -o: a file for one input, else a folder
  std::string to = "text";
  std::string charset = "CP437";
  std::string filter;  // empty: the core searches for the filter
  std::string report;
  uint32_t width = 0;
  unsigned jobs = 0;  // 0: one per core
  bool offsets = false;
  bool skipExisting = false;
  bool strict = false;
  bool quiet = false;
};

struct InfoOptions {
  std::vector<std::string> files;
  std::string charset = "CP437";
  std::string filter;
  bool json = false;
};

// The core's format names, "text, markdown, ..." in its order.
std::string formatNames();

void addConvertOptions(CLI::App &command, ConvertOptions &options);
void addInfoOptions(CLI::App &command, InfoOptions &options);
// The footer of the tool's own --help.
std::string toolFooter();

}  // namespace samna::cli
