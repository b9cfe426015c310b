// SPDX-License-Identifier: BSD-2-Clause
#include "atomic_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace samna::cli {
namespace {

mode_t gUmask = 022;
constexpr size_t kRandomCharacters = 6;

std::string folderOf(const std::string &target) {
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// Renames without replacing: renameat2 where the file system has it, else a hard link (which
// never replaces either) and the temporary name removed.
bool renameWithoutReplacing(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

void rememberUmask() {
  gUmask = umask(022);
  umask(gUmask);
}

bool isTemporaryName(const std::string &name) {
  const size_t prefix = std::strlen(kTemporaryPrefix);
  if (name.size() != prefix + kRandomCharacters || name.compare(0, prefix, kTemporaryPrefix) != 0) return false;
  for (size_t i = prefix; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

AtomicOutput::~AtomicOutput() { discard(); }

bool AtomicOutput::open(const std::string &target, bool replace) {
  discard();
  target_ = target;
  replace_ = replace;
  std::string name = folderOf(target) + kTemporaryPrefix + std::string(kRandomCharacters, 'X');
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  fd_ = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temp_ = buffer.data();
  // Registered for the second-signal path; on the first signal the owner removes it itself.
  registration_ = TempRegistration(temp_);
  // Locked while it lives: a later run removes only temporaries it can lock.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || fchmod(fd_, 0666 & ~gUmask) != 0) {
    const int error = errno;
    discard();
    errno = error;
    return false;
  }
  return true;
}

// Renamed while it is still open and locked, so that no other run takes it for a stale one.
bool AtomicOutput::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const bool renamed = replace_ ? rename(temp_.c_str(), target_.c_str()) == 0 : renameWithoutReplacing(temp_, target_);
  if (!renamed) {
    const int error = errno;
    discard();
    errno = error;
    return false;
  }
  temp_.clear();
  registration_ = TempRegistration();
  // The output is in place; what did not reach the disk, the run's sync at its end finds.
  ::close(fd_);
  fd_ = -1;
  return true;
}

void AtomicOutput::discard() {
  if (!temp_.empty()) unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temp_.clear();
  registration_ = TempRegistration();
}

}  // namespace samna::cli
