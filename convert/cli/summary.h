// SPDX-License-Identifier: BSD-2-Clause
// The one-line summary of a batch, and the counts it is made of.
#pragma once

#include <cstddef>
#include <string>

namespace samna::cli {

struct Tally {
  size_t converted = 0, warnings = 0, skipped = 0, failed = 0;

  // Counts one input by its report status word.
  void add(const char *word);
  bool clean() const { return warnings == 0 && skipped == 0 && failed == 0; }
};

// "12 converted, 3 with warnings, 2 skipped, 1 failed in 4.2 s" (", interrupted" when it was).
std::string summaryLine(const Tally &tally, double seconds, bool interrupted);

}  // namespace samna::cli
