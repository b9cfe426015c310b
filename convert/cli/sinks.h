// SPDX-License-Identifier: BSD-2-Clause
// Write callbacks for the core: to a file descriptor, remembering why a write failed and
// stopping when the process is interrupted; and one that discards everything.
#pragma once

#include <cstddef>

namespace samna::cli {

struct FdSink {
  int fd = -1;
  int error = 0;             // errno of the failed write, 0 when none failed
  bool interrupted = false;  // a write was refused because SIGINT or SIGTERM arrived
};

// Writes all of `data`, retrying after signals; 0, or the errno of the failed write.
int writeAll(int fd, const void *data, size_t size);

// user: an FdSink.
extern "C" int writeToFd(void *user, const void *data, size_t size);
// user: ignored.
extern "C" int writeNowhere(void *user, const void *data, size_t size);

}  // namespace samna::cli
