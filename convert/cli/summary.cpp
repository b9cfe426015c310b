// SPDX-License-Identifier: BSD-2-Clause
#include "summary.h"

#include <cstdio>
#include <cstring>

#include "verdict.h"

namespace samna::cli {

// Sorts report words into four counts by comparing their text, and words the counts as one line; a
// word that matches none of the first three counts as failed.
void Tally::add(const char *word) {
  if (std::strcmp(word, kConverted) == 0) ++converted;
  else if (std::strcmp(word, kWarnings) == 0) ++warnings;
  else if (std::strcmp(word, kSkipped) == 0) ++skipped;
  else ++failed;
}

std::string summaryLine(const Tally &tally, double seconds, bool interrupted) {
  char time[32];
  // Rounded to one decimal: 4.24 seconds gives "4.2 s".
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  std::string line = std::to_string(tally.converted) + " converted, " + std::to_string(tally.warnings) +
                     " with warnings, " + std::to_string(tally.skipped) + " skipped, " + std::to_string(tally.failed) +
                     " failed in " + time;
  if (interrupted) line += ", interrupted";
  return line;
}

}  // namespace samna::cli
