// SPDX-License-Identifier: BSD-2-Clause
// Output routines that only count what they are given, so that a measurement shows the filter's
// own cost. They are installed through whatever VwSetUser and VwSetSoRtn the host has: the ones
// of the static library, or those found by name in the loaded shared library.
#pragma once

#include <cstdint>

#include "samna/samna.h"

namespace samna::bench {

struct OutputCounts {
  uint64_t chars = 0;       // SoChar calls
  uint64_t others = 0;      // every other output call
  uint64_t paragraphs = 0;  // SoBreak kind 1
  uint32_t stopEvery = 0;   // answer 1 to every n-th paragraph break; 0: never
  bool ended = false;       // SoBreak kind 2 came
};

// Which output routines a counting host installs.
enum class Installed {
  kEvery,         // every routine the filter calls
  kCharAndBreak,  // SoChar and SoBreak only; the rest stay at the default
};

// Installs the counting routines and the user words in `context`.
void installCounting(VwSetUserRtn setUser, VwSetSoRtnRtn setRoutine, SamProc *context, OutputCounts *counts,
                     Installed which = Installed::kEvery);

}  // namespace samna::bench
