#include "loading/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

namespace samna::convert {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFirstPoll{5};
constexpr std::chrono::milliseconds kLongestPoll{100};
constexpr mode_t kLogMode = 0600;
constexpr int kFirstUnusedDescriptor = 3;

// Spawn attributes: a new process group, no signal blocked, and the signals a tool may ignore
// or catch back at their defaults.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  const posix_spawnattr_t *get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Standard input from /dev/null, output and error to the log, nothing else inherited.
class SpawnActions {
 public:
  explicit SpawnActions(const std::string &logPath) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     kLogMode);
    posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstUnusedDescriptor);
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  const posix_spawn_file_actions_t *get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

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

// Waits for the child until the deadline; false when it is still running then.
bool waitUntil(pid_t pid, Clock::time_point deadline, int &status) {
  std::chrono::milliseconds pause = kFirstPoll;
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return true;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPoll);
  }
}

}  // namespace

ProgramOutcome runProgram(const std::vector<std::string> &argv, const std::string &logPath,
                          std::chrono::milliseconds limit) {
  ProgramOutcome outcome;
  if (argv.empty()) {
    outcome.error = "no program";
    return outcome;
  }
  std::vector<char *> args;
  args.reserve(argv.size() + 1);
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);

  const SpawnAttributes attributes;
  const SpawnActions actions(logPath);
  const Clock::time_point deadline = Clock::now() + limit;
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, args[0], actions.get(), attributes.get(), args.data(), environ);
  if (failed != 0) {
    outcome.error = std::string("cannot start ") + args[0] + ": " + std::strerror(failed);
    return outcome;
  }
  int status = 0;
  if (waitUntil(pid, deadline, status)) return outcomeOf(status);
  // The program and whatever it started share its process group.
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.kind = ProgramOutcome::Kind::kTimedOut;
  return outcome;
}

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
