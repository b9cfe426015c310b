#include "stdin_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "signals.h"
#include "sinks.h"

namespace samna::cli {
namespace {

constexpr size_t kChunk = 64 * 1024;

std::string tempFolder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

bool copy(int from, int to) {
  static thread_local char buffer[kChunk];
  for (;;) {
    if (interrupted()) {
      errno = EINTR;
      return false;
    }
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (const int error = writeAll(to, buffer, static_cast<size_t>(n)); error != 0) {
      errno = error;
      return false;
    }
  }
}

}  // namespace

int copyStandardInput() {
  std::string name = tempFolder() + "/samna-stdin.XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  unlink(name.c_str());
  if (!copy(STDIN_FILENO, fd)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace samna::cli
