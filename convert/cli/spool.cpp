// SPDX-License-Identifier: BSD-2-Clause
#include "spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "sinks.h"

namespace samna::cli {
namespace {

// Keeps the output in a file without a name, so closing the descriptor is enough to discard it.
// open must succeed before fd or copyTo is used. An unset or relative TMPDIR gives way to /tmp.
std::string temporaryFolder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder == '/' ? folder : "/tmp";
}

}  // namespace

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

bool Spool::open() {
  const std::string folder = temporaryFolder();
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = folder + "/samna-spool.XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  unlink(name.c_str());
  return true;
}

int Spool::copyTo(int to) {
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    // Reading by offset starts at byte 0 wherever earlier writes left the descriptor's position,
    // and does not move it.
    const ssize_t n = pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int error = writeAll(to, buffer, static_cast<size_t>(n)); error != 0) return error;
    at += n;
  }
}

}  // namespace samna::cli
