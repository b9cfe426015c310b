// SPDX-License-Identifier: BSD-2-Clause
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "report/sha256.h"

namespace samna::convert {

// Reads from offset 0 whatever the descriptor's position, and leaves that position alone. `size`
// must not be null; it is set only on success.
std::string sha256OfFile(int fd, uint64_t *size) {
  Sha256 hash;
  char buffer[1 << 16];
  uint64_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset));
    // An interrupted read is repeated at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    hash.update(buffer, static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  *size = offset;
  return hash.hex();
}

}  // namespace samna::convert
