// SPDX-License-Identifier: BSD-2-Clause
// Another program run to its end: forked and executed from an argument vector, in a process group
// of its own, its standard output and error into a log file, under a limit on its address space
// (set in the child before it executes, so no moment passes without it); waited for up to a
// time limit, or until a cancellation is requested, past which the whole group is killed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "loading/cancellation.h"

namespace samna::convert {

struct ProgramLimits {
  std::chrono::milliseconds time{0};
  uint64_t addressSpace = 0;             // bytes (RLIMIT_AS) for it and what it starts; 0: none
  const Cancellation *cancel = nullptr;  // looked at every 50 ms at most; may be null
};

struct ProgramOutcome {
  enum class Kind { kExited, kSignalled, kTimedOut, kCancelled, kNotStarted };
  Kind kind = Kind::kNotStarted;
  int code = 0;       // the exit status, or the signal's number
  std::string error;  // why it did not start
};

ProgramOutcome runProgram(const std::vector<std::string> &argv, const std::string &logPath,
                          const ProgramLimits &limits);
inline ProgramOutcome runProgram(const std::vector<std::string> &argv, const std::string &logPath,
                                 std::chrono::milliseconds limit) {
  return runProgram(argv, logPath, ProgramLimits{limit});
}

// The path of an executable file `name` in a folder of $PATH; empty when there is none.
std::string findOnPath(std::string_view name);

}  // namespace samna::convert
