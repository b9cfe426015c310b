#include "atomic_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace samna::cli {
namespace {

mode_t gUmask = 022;

// "dir/.name.XXXXXX" for "dir/name": hidden, and in the target's folder so rename stays on
// one file system.
std::string tempTemplate(const std::string &target) {
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
}

}  // namespace

void rememberUmask() {
  gUmask = umask(022);
  umask(gUmask);
}

AtomicOutput::~AtomicOutput() { discard(); }

bool AtomicOutput::open(const std::string &target) {
  discard();
  target_ = target;
  std::string name = tempTemplate(target);
  // Registered for the second-signal path; on the first signal the owner removes it itself.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  fd_ = mkstemp(buffer.data());
  if (fd_ < 0) return false;
  temp_ = buffer.data();
  registration_ = TempRegistration(temp_);
  if (fchmod(fd_, 0666 & ~gUmask) != 0) {
    const int error = errno;
    discard();
    errno = error;
    return false;
  }
  return true;
}

bool AtomicOutput::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 || rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    errno = error;
    return false;
  }
  temp_.clear();
  registration_ = TempRegistration();
  return true;
}

void AtomicOutput::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  registration_ = TempRegistration();
}

}  // namespace samna::cli
