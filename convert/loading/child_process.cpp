// SPDX-License-Identifier: BSD-2-Clause
#include "loading/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

namespace samna::convert {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFirstPoll{5};
constexpr std::chrono::milliseconds kLongestPoll{50};
constexpr mode_t kLogMode = 0600;
constexpr unsigned kFirstUnusedDescriptor = 3;
constexpr int kCannotExecute = 127;
// The signals a tool may ignore or catch, set back to their defaults in the child.
constexpr std::array<int, 5> kDefaultSignals = {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT};

// Everything the child needs, made before the fork: after it, the child calls only what is safe
// in a copy of a process with threads.
struct ChildPlan {
  std::vector<char *> argv;
  const char *logPath;
  uint64_t addressSpace;
  int reportFd;      // the child writes its errno here when it cannot execute
  int channel = -1;  // its standard input and output when not -1; else /dev/null and the log
};

void writeErrnoAndExit(int fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(fd, &error, sizeof error);
  _exit(kCannotExecute);
}

[[noreturn]] void runChild(const ChildPlan &plan) {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int s : kDefaultSignals) sigaction(s, &defaults, nullptr);
  const int in = plan.channel >= 0 ? plan.channel : open("/dev/null", O_RDONLY);
  const int log = open(plan.logPath, O_WRONLY | O_CREAT | O_TRUNC, kLogMode);
  const int out = plan.channel >= 0 ? plan.channel : log;
  if (in < 0 || log < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0) {
    writeErrnoAndExit(plan.reportFd);
  }
  // Nothing else is inherited: every other descriptor closes when the program starts.
  close_range(kFirstUnusedDescriptor, ~0u, CLOSE_RANGE_CLOEXEC);
  if (plan.addressSpace != 0) {
    const rlimit limit{plan.addressSpace, plan.addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) writeErrnoAndExit(plan.reportFd);
  }
  execve(plan.argv[0], plan.argv.data(), environ);
  writeErrnoAndExit(plan.reportFd);
  _exit(kCannotExecute);
}

ProgramOutcome outcomeOf(int status) {
  ProgramOutcome outcome;
  if (WIFEXITED(status)) {
    outcome.kind = ProgramOutcome::Kind::kExited;
    outcome.code = WEXITSTATUS(status);
  } else {
    outcome.kind = ProgramOutcome::Kind::kSignalled;
    outcome.code = WTERMSIG(status);
  }
  return outcome;
}

// Waits for the child until the deadline or a cancellation; the kind it ended with, kExited
// standing for any end of its own (status then holds it).
ProgramOutcome::Kind waitUntil(pid_t pid, Clock::time_point deadline, const Cancellation *cancel, int &status) {
  std::chrono::milliseconds pause = kFirstPoll;
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return ProgramOutcome::Kind::kExited;
    if (cancel != nullptr && cancel->requested()) return ProgramOutcome::Kind::kCancelled;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return ProgramOutcome::Kind::kTimedOut;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPoll);
  }
}

// The errno the child reported before it could execute the program; 0 once it did.
int childError(int fd) {
  int error = 0;
  ssize_t n = 0;
  while ((n = read(fd, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

void reap(pid_t pid, int &status) {
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

ChildPlan planOf(const std::vector<std::string> &argv, const std::string &logPath, uint64_t addressSpace) {
  ChildPlan plan{{}, logPath.c_str(), addressSpace, -1};
  plan.argv.reserve(argv.size() + 1);
  for (const std::string &a : argv) plan.argv.push_back(const_cast<char *>(a.c_str()));
  plan.argv.push_back(nullptr);
  return plan;
}

// Forks the child of `plan` into a process group of its own: its pid once it has executed the
// program, else -1 with `error` set. Closes `report`.
pid_t startChild(ChildPlan &plan, const int (&report)[2], std::string &error) {
  plan.reportFd = report[1];
  const pid_t pid = fork();
  if (pid == 0) runChild(plan);
  close(report[1]);
  const std::string program = plan.argv[0];
  if (pid < 0) {
    close(report[0]);
    error = "cannot start " + program + ": " + std::strerror(errno);
    return -1;
  }
  // The group exists before the parent looks at it, whichever of the two runs first.
  setpgid(pid, pid);
  const int childFailure = childError(report[0]);
  close(report[0]);
  if (childFailure != 0) {
    int status = 0;
    reap(pid, status);
    error = "cannot start " + program + ": " + std::strerror(childFailure);
    return -1;
  }
  return pid;
}

}  // namespace

ProgramOutcome runProgram(const std::vector<std::string> &argv, const std::string &logPath,
                          const ProgramLimits &limits) {
  ProgramOutcome outcome;
  if (argv.empty()) {
    outcome.error = "no program";
    return outcome;
  }
  ChildPlan plan = planOf(argv, logPath, limits.addressSpace);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
    return outcome;
  }
  const Clock::time_point deadline = Clock::now() + limits.time;
  const pid_t pid = startChild(plan, report, outcome.error);
  if (pid < 0) return outcome;
  int status = 0;
  const ProgramOutcome::Kind kind = waitUntil(pid, deadline, limits.cancel, status);
  if (kind == ProgramOutcome::Kind::kExited) return outcomeOf(status);
  // The program and whatever it started share its process group.
  kill(-pid, SIGKILL);
  reap(pid, status);
  outcome.kind = kind;
  return outcome;
}

std::unique_ptr<RunningProgram> RunningProgram::start(const std::vector<std::string> &argv, const std::string &logPath,
                                                      uint64_t addressSpace, std::string &error) {
  if (argv.empty()) {
    error = "no program";
    return nullptr;
  }
  int ends[2];
  int report[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    return nullptr;
  }
  ChildPlan plan = planOf(argv, logPath, addressSpace);
  plan.channel = ends[1];
  const pid_t pid = startChild(plan, report, error);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return nullptr;
  }
  std::unique_ptr<RunningProgram> program(new RunningProgram);
  program->pid_ = pid;
  program->owner_ = getpid();
  program->channel_ = ends[0];
  return program;
}

RunningProgram::~RunningProgram() {
  if (ours()) kill();
  if (channel_ >= 0) close(channel_);
}

bool RunningProgram::send(std::string_view line) {
  std::string text(line);
  text += '\n';
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::send(channel_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

RunningProgram::Wait RunningProgram::receive(std::string &line, Clock::time_point deadline,
                                             const Cancellation *cancel) {
  for (;;) {
    const size_t newline = buffered_.find('\n');
    if (newline != std::string::npos) {
      line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return Wait::kLine;
    }
    if (cancel != nullptr && cancel->requested()) return Wait::kCancelled;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return Wait::kTimedOut;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
    pollfd ready{channel_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::min(left, kLongestPoll).count()));
    if (polled < 0 && errno != EINTR) return Wait::kEnded;
    if (polled <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(channel_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Wait::kEnded;
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

bool RunningProgram::quiet() {
  if (!buffered_.empty()) return false;
  pollfd ready{channel_, POLLIN, 0};
  return poll(&ready, 1, 0) == 0;
}

void RunningProgram::reapNow(bool block) {
  if (reaped_ || pid_ < 0) return;
  pid_t got = 0;
  while ((got = waitpid(pid_, &status_, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == pid_ || got < 0) reaped_ = true;
}

void RunningProgram::finish(std::chrono::milliseconds grace) {
  if (channel_ >= 0) shutdown(channel_, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + grace;
  std::chrono::milliseconds pause = kFirstPoll;
  while (!reaped_ && pid_ >= 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPoll);
    reapNow(false);
  }
  kill();
}

// Whatever of the group is left goes with the program; once it is reaped its number is free, and
// the group is never named again.
void RunningProgram::kill() {
  if (pid_ < 0) return;
  ::kill(-pid_, SIGKILL);
  reapNow(true);
  pid_ = -1;
}

ProgramOutcome RunningProgram::outcome() const { return reaped_ ? outcomeOf(status_) : ProgramOutcome{}; }

std::string findOnPath(std::string_view name) {
  const char *path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate(folder);
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace samna::convert
