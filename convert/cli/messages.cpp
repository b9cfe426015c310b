// SPDX-License-Identifier: BSD-2-Clause
#include "messages.h"

#include <map>
#include <system_error>
#include <vector>

#include "verdict.h"

namespace samna::cli {
namespace {

// Builds the lines about a finished conversion and prints them to the console. printWarnings()
// counts by kind, prints the first kWarningsShown of each through warningLine(), and sums up the
// rest once all are read. A negative offset means there is none: 1034 and -1 give " (file offset
// 1034)", and two negatives add nothing.
void appendOffsets(std::string &line, int64_t fileOffset, int64_t streamOffset) {
  if (fileOffset < 0 && streamOffset < 0) return;
  line += " (";
  if (fileOffset >= 0) line += "file offset " + std::to_string(fileOffset);
  if (fileOffset >= 0 && streamOffset >= 0) line += ", ";
  if (streamOffset >= 0) line += "stream offset " + std::to_string(streamOffset);
  line += ')';
}

const char *severity(bool strict) { return strict ? ": error: " : ": warning: "; }

std::string moreLine(const std::string &name, const std::string &kind, uint64_t more, bool strict) {
  return name + severity(strict) + "and " + std::to_string(more) + " more warning" + (more == 1 ? "" : "s") +
         " of kind " + kind + " (the report lists them)";
}

}  // namespace

// A null message becomes empty text, because a std::string cannot be built from or extended by a
// null pointer.
std::string warningLine(const std::string &name, const samna_result *result, size_t i, bool strict) {
  const char *message = samna_result_warning_message(result, i);
  std::string line = name + severity(strict) + (message != nullptr ? message : "");
  appendOffsets(line, samna_result_warning_file_offset(result, i), samna_result_warning_stream_offset(result, i));
  return line;
}

void printFailure(Console &console, const samna_result *result) { console.line(samna_result_message(result)); }

void printWarnings(Console &console, const std::string &name, const samna_result *result, bool strict) {
  // What reading a file of another kind as a document runs into says nothing more than this.
  if (notSamna(result)) {
    console.line(name + severity(strict) + samna_status_message(SAMNA_ERROR_NOT_SAMNA));
    return;
  }
  // Counts every warning of a kind, printed or not: with five of one kind, shown ends at 5, three
  // lines are printed and more holds 2.
  std::map<std::string, uint64_t> shown;
  std::map<std::string, uint64_t> more;
  std::vector<std::string> kinds;  // in the order they first come
  const size_t count = samna_result_warning_count(result);
  for (size_t i = 0; i < count; ++i) {
    const char *kind = samna_result_warning_kind(result, i);
    const std::string k = kind != nullptr ? kind : "";
    // The old count of 0 marks a kind's first warning; the test below already sees the raised
    // count, so <= lets exactly kWarningsShown through.
    if (shown[k]++ == 0) kinds.push_back(k);
    if (shown[k] <= kWarningsShown) {
      console.line(warningLine(name, result, i, strict));
    } else {
      ++more[k];
    }
  }
  // Goes through kinds and not the map, whose order would be alphabetical.
  for (const std::string &k : kinds) {
    if (more[k] != 0) console.line(moreLine(name, k, more[k], strict));
  }
  // These are not among the warnings counted above, so they can be given only as a number, without
  // a kind.
  const uint64_t dropped = samna_result_warnings_dropped(result);
  if (dropped != 0) {
    console.line(name + severity(strict) + "and " + std::to_string(dropped) +
                 " warnings more than the report keeps (it counts them)");
  }
}

// Takes the error as an argument, so callers can save errno before other calls overwrite it.
std::string systemError(const std::string &name, const char *what, int error) {
  return name + ": " + what + ": " + std::generic_category().message(error);
}

}  // namespace samna::cli
