// SPDX-License-Identifier: BSD-2-Clause
#include "stdin_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "messages.h"
#include "signals.h"
#include "sinks.h"

namespace samna::cli {
namespace {

constexpr size_t kChunk = 64 * 1024;
// Standard input is copied up to this much: far more than any document holds (every data block
// lies in the first 16 MiB), little enough that a stream without end fills no disk.
constexpr uint64_t kMostCopied = uint64_t{256} << 20;

std::string tempFolder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// 0, or the errno of the read that failed; a failed write is said here.
int copy(int from, int to, const std::string &tempName, Console &console, Exit &exit) {
  static thread_local char buffer[kChunk];
  uint64_t copied = 0;
  for (;;) {
    if (interrupted()) {
      exit = Exit::kInterrupted;
      return EINTR;
    }
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      exit = Exit::kInput;
      console.line(systemError(kStandardInputName, "cannot read", errno));
      return errno;
    }
    copied += static_cast<uint64_t>(n);
    if (copied > kMostCopied) {
      exit = Exit::kInput;
      console.line(std::string(kStandardInputName) +
                   ": more than 256 MiB on standard input: no Samna document "
                   "is that large; save it as a file to convert it");
      return EFBIG;
    }
    if (const int error = writeAll(to, buffer, static_cast<size_t>(n)); error != 0) {
      exit = Exit::kFailure;
      console.line(systemError(tempName, "cannot write a copy of standard input", error));
      return error;
    }
  }
}

}  // namespace

StandardInputCopy copyStandardInput(Console &console) {
  std::string name = tempFolder() + "/samna-stdin.XXXXXX";
  StandardInputCopy result;
  result.fd = mkstemp(name.data());
  if (result.fd < 0) {
    console.line(systemError(name, "cannot create a copy of standard input", errno));
    result.exit = Exit::kFailure;
    return result;
  }
  unlink(name.c_str());
  if (copy(STDIN_FILENO, result.fd, name, console, result.exit) != 0) {
    ::close(result.fd);
    result.fd = -1;
  }
  return result;
}

}  // namespace samna::cli
