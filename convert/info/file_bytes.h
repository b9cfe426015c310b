// SPDX-License-Identifier: BSD-2-Clause
// Bytes of a host's BlockFile by their position, read through a buffer of our own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "info/format.h"
#include "loading/block_shelf.h"
#include "samna/samna.h"

namespace samna::convert::info {

class FileBytes {
 public:
  // `size` bounds what is read: no byte at or past it is asked for. With a `shelf`, what a jump
  // reads is put on it for the filter's read of the same place.
  FileBytes(BlockFile *file, uint64_t size, BlockShelf *shelf = nullptr)
      : file_(file), size_(size), shelf_(shelf) {}
  FileBytes(const FileBytes &) = delete;
  FileBytes &operator=(const FileBytes &) = delete;

  // The byte at `position`, 0 to 255; -1 past the end of the file or when the file fails.
  int32_t at(uint64_t position) {
    if (position >= start_ && position - start_ < filled_) return buffer_[position - start_];
    return fill(position);
  }

  // The bytes from `position` on that the buffer holds, at most `most` of them, filling it
  // first when it does not hold `position`; empty where at() gives -1. Valid until the next
  // call of either.
  std::span<const uint8_t> from(uint64_t position, uint32_t most) {
    if (position < start_ || position - start_ >= filled_) {
      if (fill(position) == kEndOfData) return {};
    }
    const auto at = static_cast<uint32_t>(position - start_);
    return {buffer_ + at, std::min(most, filled_ - at)};
  }

  uint64_t size() const { return size_; }

 private:
  static constexpr uint32_t kCapacity = 4096;
  int32_t fill(uint64_t position);

  BlockFile *file_;
  uint64_t size_;
  BlockShelf *shelf_;
  uint64_t start_ = 0;   // the position of buffer_[0]
  uint32_t filled_ = 0;  // valid bytes in buffer_
  uint8_t buffer_[kCapacity]{};
};

}  // namespace samna::convert::info
