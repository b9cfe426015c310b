// SPDX-License-Identifier: BSD-2-Clause
// An unlinked temporary file in $TMPDIR (else /tmp): it has no name from the moment it exists
// (O_TMPFILE, or mkstemp and unlink where the file system lacks it), so nothing stays behind
// however the process ends. Written at any offset, read back at any offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loading/cancellation.h"
#include "render/sink.h"

namespace samna::convert {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  // Makes the file; false, with error() set, when none can be made.
  bool open();
  bool isOpen() const { return fd_ >= 0; }

  // Writes `bytes` at `offset`, growing the file as needed; false, with error() set, on failure.
  bool writeAt(uint64_t offset, std::string_view bytes);
  bool append(std::string_view bytes) { return writeAt(size_, bytes); }
  // Cuts the file to no bytes.
  bool clear();
  uint64_t size() const { return size_; }

  // Reads up to `size` bytes at `offset` into `out`: the bytes read (0 past the end), or -1 with
  // error() set.
  int64_t readAt(uint64_t offset, char *out, size_t size);

  // Hands the whole file to `sink`, checking `cancel` (may be null) between pieces; false when
  // the read fails or the cancellation is requested (error() then says which).
  bool copyTo(Sink &sink, const Cancellation *cancel);

  const std::string &error() const { return error_; }

 private:
  bool failed(const std::string &what);

  int fd_ = -1;
  uint64_t size_ = 0;
  std::string folder_;
  std::string error_;
};

}  // namespace samna::convert
