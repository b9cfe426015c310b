// SPDX-License-Identifier: BSD-2-Clause
// Planning a batch: what becomes of every entry, decided in sorted order before anything is
// converted. Only documents claim output names: a foreign file never takes one. Two inputs that
// map to one output: the later fails, whatever the number of workers; one file met twice with
// one output is converted once. An output in the way (a link, a FIFO, a folder) fails its input;
// an output name longer than the file system allows fails too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entries.h"
#include "exit_codes.h"

namespace samna::cli {

enum class Action { kConvert, kSkip, kFail };

// What screening said of an entry that is a regular file.
struct Screening {
  bool document = true;     // false: rated no Samna document
  bool unreadable = false;  // it could not be opened or read
  std::string message;      // why it could not be read
};

struct PlannedInput {
  std::string path;
  std::string output;  // empty: standard output
  Origin origin = Origin::kNamed;
  FileId id{};
  uint64_t size = 0;
  Action action = Action::kConvert;
  const char *reason = nullptr;  // the report's word, when the action is not kConvert
  std::string message;           // a person's words for it; empty: the reason's own
  Exit exit = Exit::kOk;         // what a failure means for the run
  bool replaces = false;         // a regular file is at the output: it is replaced
  int fd = -1;                   // an open input (standard input's copy), else -1
};

struct PlanRules {
  std::string folder;     // the output folder
  std::string extension;  // of the format
  bool skipExisting = false;
  bool strict = false;
  bool acceptAny = false;
};

// "letter.sam" -> "letter.html", "notes" -> "notes.html", "a.b/.profile" -> "a.b/.profile.html".
std::string outputName(std::string_view relative, std::string_view extension);

// "out" + "a/b.txt" -> "out/a/b.txt", without doubling a slash.
std::string joinPath(std::string_view folder, std::string_view relative);

// The entries sorted by path, each with what becomes of it. `screenings[i]` is entries[i]'s,
// for the regular files among them.
std::vector<PlannedInput> planBatch(const std::vector<Entry> &entries, const std::vector<Screening> &screenings,
                                    const PlanRules &rules);

// The longest name of one path component in `folder` (its file system's), and of a path.
size_t longestName(const std::string &folder);

}  // namespace samna::cli
