// Another program run to its end: started with posix_spawn from an argument vector, in a process
// group of its own, its standard output and error into a log file; waited for up to a time limit,
// past which the whole group is killed.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace samna::convert {

struct ProgramOutcome {
  enum class Kind { kExited, kSignalled, kTimedOut, kNotStarted };
  Kind kind = Kind::kNotStarted;
  int code = 0;       // the exit status, or the signal's number
  std::string error;  // why it did not start
};

ProgramOutcome runProgram(const std::vector<std::string> &argv, const std::string &logPath,
                          std::chrono::milliseconds limit);

// The path of an executable file `name` in a folder of $PATH; empty when there is none.
std::string findOnPath(std::string_view name);

}  // namespace samna::convert
