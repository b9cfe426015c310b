// SPDX-License-Identifier: BSD-2-Clause
#include "view_pager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char **environ;

namespace samna::cli {
namespace {

constexpr const char *kShell = "/bin/sh";
constexpr const char *kLess = "less";
// What git gives less when LESS is unset: quit when the text fits on one screen (F), pass the
// escapes through (R), leave the screen as it is on quitting (X).
constexpr const char *kLessDefault = "LESS=FRX";

// The environment for the pager: ours, with LESS set when it is not.
std::vector<char *> pagerEnvironment() {
  std::vector<char *> env;
  for (char **e = environ; *e != nullptr; ++e) env.push_back(*e);
  if (std::getenv("LESS") == nullptr) env.push_back(const_cast<char *>(kLessDefault));
  env.push_back(nullptr);
  return env;
}

}  // namespace

PagerCommand choosePager(const char *pager, bool lessFound) {
  if (pager != nullptr) {
    const std::string command = pager;
    if (command.empty() || command == "cat") return {};
    return {{kShell, "-c", command}};
  }
  if (lessFound) return {{kLess}};
  return {};
}

bool onPath(const std::string &name, const char *path) {
  if (path == nullptr) return false;
  const std::string folders = path;
  size_t at = 0;
  while (at <= folders.size()) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > at ? folders.substr(at, end - at) : ".";
    std::string candidate = folder;
    candidate += '/';
    candidate += name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

int ViewOutput::write(void *user, const void *data, size_t size) {
  auto *out = static_cast<ViewOutput *>(user);
  return out->write(std::string_view(static_cast<const char *>(data), size)) ? 0 : -1;
}

bool ViewOutput::write(std::string_view bytes) {
  if (readerGone_) return false;
  if (!started_) start();
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readerGone_ = true;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The pager reads from a pipe whose other end is ours; should it not start, the bytes go to
// standard output after all.
void ViewOutput::start() {
  started_ = true;
  ignoreKeyboardSignals();
  if (pager_.argv.empty()) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char *> argv;
  for (std::string &a : pager_.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char *> env = pagerEnvironment();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (spawned != 0) {
    ::close(ends[1]);
    return;
  }
  pid_ = pid;
  fd_ = ends[1];
}

void ViewOutput::finish() {
  if (!started_) return;
  started_ = false;
  if (pid_ > 0) {
    ::close(fd_);
    fd_ = 1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  restoreSignals();
}

// Ctrl-C and Ctrl-\ at the keyboard are the pager's to act on; a reader that quits early is no
// reason to die of SIGPIPE.
void ViewOutput::ignoreKeyboardSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &savedPipe_);
  if (pager_.argv.empty()) return;
  keyboardIgnored_ = true;
  sigaction(SIGINT, &ignore, &savedInt_);
  sigaction(SIGQUIT, &ignore, &savedQuit_);
}

void ViewOutput::restoreSignals() {
  sigaction(SIGPIPE, &savedPipe_, nullptr);
  if (!keyboardIgnored_) return;
  keyboardIgnored_ = false;
  sigaction(SIGINT, &savedInt_, nullptr);
  sigaction(SIGQUIT, &savedQuit_, nullptr);
}

}  // namespace samna::cli
