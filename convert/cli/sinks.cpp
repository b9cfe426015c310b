// SPDX-License-Identifier: BSD-2-Clause
#include "sinks.h"

#include <unistd.h>

#include <cerrno>

#include "signals.h"

namespace samna::cli {

// Carries on after partial writes until every byte is out; writeToFd wraps this as a callback that
// answers 0 or 1 and leaves the cause in its FdSink.
int writeAll(int fd, const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // A write returning 0 sets no errno, so EIO is reported.
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

extern "C" int writeToFd(void *user, const void *data, size_t size) {
  auto *sink = static_cast<FdSink *>(user);
  if (interrupted()) {
    sink->interrupted = true;
    return 1;
  }
  sink->error = writeAll(sink->fd, data, size);
  return sink->error != 0 ? 1 : 0;
}

extern "C" int writeNowhere(void *, const void *, size_t) { return 0; }

}  // namespace samna::cli
