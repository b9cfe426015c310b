// SPDX-License-Identifier: BSD-2-Clause
#include "render/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace samna::convert {
namespace {

// Holds bytes behind a descriptor, fd_, with size_ as its own count of the file's length. open()
// has to succeed before the other calls; writeAt() raises size_, append() writes at it, and
// copyTo() reads up to it through readAt(). Failed system calls end in failed(), which turns errno
// into the text error() gives.
constexpr mode_t kFileMode = 0600;
constexpr size_t kCopyChunk = 1u << 16;
constexpr const char *kDefaultFolder = "/tmp";
constexpr const char *kNamePattern = "/samna-XXXXXX";

std::string temporaryFolder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : kDefaultFolder;
}

// A file of the folder's that no name leads to: O_TMPFILE where the file system has it.
int openUnlinked(const std::string &folder) {
  // O_TMPFILE takes the folder, not a file name. The three errors let through below mean it is not
  // supported here; others, such as a missing folder, go back with errno set.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + kNamePattern;
  // mkostemp() writes the chosen name over the Xs in place, so unlink() sees the real one.
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

}  // namespace

TempFile::~TempFile() {
  if (fd_ >= 0) close(fd_);
}

bool TempFile::failed(const std::string &what) {
  error_ = what + " a temporary file in " + folder_ + ": " + std::strerror(errno);
  return false;
}

bool TempFile::open() {
  // A second call keeps the file and its bytes; XmlSpool::drain() relies on this, calling open()
  // each time.
  if (fd_ >= 0) return true;
  folder_ = temporaryFolder();
  fd_ = openUnlinked(folder_);
  size_ = 0;
  return fd_ >= 0 || failed("cannot make");
}

bool TempFile::writeAt(uint64_t offset, std::string_view bytes) {
  // pwrite() may take fewer bytes than asked: of 10 at offset 4 it may take 6, and the next round
  // writes 4 at offset 10. Overwriting earlier bytes leaves size_ alone.
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed("cannot write");
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
    if (offset > size_) size_ = offset;
  }
  return true;
}

bool TempFile::clear() {
  if (ftruncate(fd_, 0) != 0) return failed("cannot empty");
  size_ = 0;
  return true;
}

int64_t TempFile::readAt(uint64_t offset, char *out, size_t size) {
  for (;;) {
    const ssize_t n = pread(fd_, out, size, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno != EINTR) {
      failed("cannot read");
      return -1;
    }
  }
}

bool TempFile::copyTo(Sink &sink, const Cancellation *cancel) {
  char chunk[kCopyChunk];
  for (uint64_t at = 0; at < size_;) {
    if (cancel != nullptr && cancel->requested()) {
      error_ = "cancelled";
      return false;
    }
    const int64_t n = readAt(at, chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) {
      // size_ promises more bytes, yet reaching the end sets no errno, so one is supplied for the
      // message.
      errno = EIO;
      return failed("cannot read all of");
    }
    sink.put(std::string_view(chunk, static_cast<size_t>(n)));
    at += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace samna::convert
