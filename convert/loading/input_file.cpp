// SPDX-License-Identifier: BSD-2-Clause
#include "loading/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/sha256.h"
#include "samna_host/file_block.h"

namespace samna::convert {
namespace {

// Uses the name in its message, so `opened.name` must be set before the first failure. The default
// reason covers failed opens and reads.
void fail(InputFile &opened, const std::string &why, const char *reason = "unreadable") {
  opened.status = SAMNA_ERROR_INPUT;
  opened.error = opened.name + ": " + why;
  opened.reason = reason;
}

}  // namespace

// The block owns the descriptor, so `fd` is only forgotten here; closing it as well would close
// the number twice. Clearing both fields makes a second call, such as the destructor's after an
// explicit close, do nothing.
void InputFile::close() {
  if (file != nullptr && file->close != nullptr) file->close(file);
  file = nullptr;
  fd = -1;
}

BlockFile *InputFile::another() const {
  if (file == nullptr || fd < 0) return nullptr;
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? nullptr : host::adoptFileBlock(copy, path);
}

void InputFile::rewind() {
  if (file != nullptr && file->seek != nullptr) file->seek(file, VW_SEEK_SET, 0);
}

std::string baseName(const std::string &name) {
  // For "docs/a.sam" the slash is at 4 and the result starts at 5: "a.sam". A name ending in a
  // slash gives an empty string.
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool hashInput(InputFile &opened) {
  // An empty hash is the sign of failure; `errno` then supplies the message.
  opened.sha256 = sha256OfFile(opened.fd, &opened.size);
  if (!opened.sha256.empty()) return true;
  fail(opened, std::string("cannot read: ") + std::strerror(errno));
  return false;
}

bool loadImage(InputFile &opened, FileImage &image) {
  if (!image.load(opened.fd, opened.size)) {
    fail(opened, std::string("cannot read: ") + std::strerror(errno));
    return false;
  }
  // The size from opening may be out of date by now. A partial image leaves it alone, and
  // hashInput() with the image then sets it by counting.
  if (image.whole()) opened.size = image.bytes().size();
  return true;
}

bool hashInput(InputFile &opened, const FileImage &image, Sha256 &hash) {
  hash.update(image.bytes().data(), image.bytes().size());
  // Doubles as the next file offset and the running total. With an image of 65536 bytes and a file
  // of 100000, the first full read takes 34464 bytes at 65536, and the next returns 0 and ends the
  // loop. pread leaves the descriptor's own position where it was.
  uint64_t size = image.bytes().size();
  uint8_t buffer[1 << 16];
  while (!image.whole()) {
    const ssize_t n = ::pread(opened.fd, buffer, sizeof buffer, static_cast<off_t>(size));
    // Nothing was added to `size`, so the retry asks for the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(opened, std::string("cannot read: ") + std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    hash.update(buffer, static_cast<size_t>(n));
    size += static_cast<uint64_t>(n);
  }
  opened.size = size;
  opened.sha256 = hash.hex();
  return true;
}

void openInput(const samna_input *input, InputFile &opened, bool hash) {
  if (input == nullptr || (input->fd < 0 && input->path == nullptr)) {
    // Set directly, not through fail(): this is the caller's mistake, with its own status and no
    // `reason`.
    opened.status = SAMNA_ERROR_ARGUMENT;
    opened.error = "no input given";
    return;
  }
  // A descriptor of 0 or more wins over a path given with it.
  const bool byPath = input->fd < 0;
  opened.path = byPath ? input->path : "";
  // Any descriptor without a name is shown as "<stdin>", whatever its number.
  opened.name = input->name != nullptr ? input->name : byPath ? input->path : "<stdin>";
  // Non-blocking, so that a FIFO or device named by mistake cannot hang the open.
  const int fd = byPath ? ::open(input->path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)
                        : ::fcntl(input->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return fail(opened, std::string("cannot open: ") + std::strerror(errno));
  struct stat st {};
  // Checks the descriptor already open, not the path again, so the file examined is the one that
  // will be read.
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close() may overwrite `errno`.
    const int error = errno;
    ::close(fd);
    return fail(opened, std::string("cannot read: ") + std::strerror(error));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(opened, "is a folder", "not-regular");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(opened, "not a regular file", "not-regular");
  }
  if (hash) {
    opened.sha256 = sha256OfFile(fd, &opened.size);
    if (opened.sha256.empty()) {
      const int error = errno;
      ::close(fd);
      return fail(opened, std::string("cannot read: ") + std::strerror(error));
    }
  } else {
    opened.size = static_cast<uint64_t>(st.st_size);
  }
  opened.file = host::adoptFileBlock(fd, opened.path);
  // Recorded only once a block owns the descriptor, so `fd` is never set without `file`.
  if (opened.file != nullptr) opened.fd = fd;
  if (opened.file == nullptr) {
    opened.status = SAMNA_ERROR_MEMORY;
    opened.error = opened.name + ": " + "out of memory";
  }
}

}  // namespace samna::convert
