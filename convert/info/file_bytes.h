// Bytes of a host's BlockFile by their position, read through a buffer of our own.
#pragma once

#include <cstdint>

#include "info/format.h"
#include "samna/samna.h"

namespace samna::convert::info {

class FileBytes {
 public:
  // `size` bounds what is read: no byte at or past it is asked for.
  FileBytes(BlockFile *file, uint64_t size) : file_(file), size_(size) {}
  FileBytes(const FileBytes &) = delete;
  FileBytes &operator=(const FileBytes &) = delete;

  // The byte at `position`, 0 to 255; -1 past the end of the file or when the file fails.
  int32_t at(uint64_t position) {
    if (position >= start_ && position - start_ < filled_) return buffer_[position - start_];
    return fill(position);
  }

  uint64_t size() const { return size_; }

 private:
  static constexpr uint32_t kCapacity = 4096;
  int32_t fill(uint64_t position);

  BlockFile *file_;
  uint64_t size_;
  uint64_t start_ = 0;   // the position of buffer_[0]
  uint32_t filled_ = 0;  // valid bytes in buffer_
  uint8_t buffer_[kCapacity]{};
};

}  // namespace samna::convert::info
