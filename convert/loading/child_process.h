// SPDX-License-Identifier: BSD-2-Clause
// Another program run to its end: forked and executed from an argument vector, in a process group
// of its own, its standard output and error into a log file, under a limit on its address space
// (set in the child before it executes, so no moment passes without it); waited for up to a
// time limit, or until a cancellation is requested, past which the whole group is killed.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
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

// Another program started and left running, to be talked to: forked and executed as runProgram
// does it (a process group of its own, the address-space limit, its standard error into a log
// file), its standard input and output one end of a socket pair whose other end the parent
// holds. A line at a time each way; writes never raise SIGPIPE. Stopped, the whole group killed,
// when the object goes, unless it was made in another process (a fork of the one that started
// it leaves it to that one).
class RunningProgram {
 public:
  // Null, with `error` set, when it cannot be started.
  static std::unique_ptr<RunningProgram> start(const std::vector<std::string> &argv, const std::string &logPath,
                                               uint64_t addressSpace, std::string &error);
  ~RunningProgram();
  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;

  // Sends `line` and a newline; false when the program is gone.
  bool send(std::string_view line);
  // Whether the program has closed its end, as far as can be told without waiting: true unless
  // its output has ended (or it has written more than it was asked for).
  bool quiet();

  enum class Wait { kLine, kEnded, kTimedOut, kCancelled };
  // The next line it writes, without its newline, waited for until `deadline` or a
  // cancellation (looked at every 50 ms at most); kEnded when it closed its output.
  Wait receive(std::string &line, std::chrono::steady_clock::time_point deadline, const Cancellation *cancel);

  // Ends its input, then waits up to `grace` for the program to end before killing its group.
  void finish(std::chrono::milliseconds grace);
  // Kills its group at once.
  void kill();
  // Whether this process started it (and not one forked from that one since).
  bool ours() const { return getpid() == owner_; }
  // How it ended, once finish() or kill() has ended it; kNotStarted before.
  ProgramOutcome outcome() const;

 private:
  RunningProgram() = default;
  void reapNow(bool block);

  pid_t pid_ = -1;
  pid_t owner_ = -1;  // the process that started it
  int channel_ = -1;
  std::string buffered_;  // read past the last line given
  bool reaped_ = false;
  int status_ = 0;
};

// The path of an executable file `name` in a folder of $PATH; empty when there is none.
std::string findOnPath(std::string_view name);

}  // namespace samna::convert
