// SPDX-License-Identifier: BSD-2-Clause
// Bytes of a host's BlockFile by their position: from the file's image where it holds them,
// else read through a buffer of our own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "info/format.h"
#include "samna/samna.h"

namespace samna::convert::info {

class FileBytes {
 public:
  // `size` bounds what is read: no byte at or past it is asked for. The bytes of `image`, the
  // file's first ones, are taken from there; `file` reads the rest, and may be null when the
  // image holds every byte below `size`.
  FileBytes(BlockFile *file, uint64_t size, std::span<const uint8_t> image = {})
      : file_(file), size_(size), image_(image.first(std::min<uint64_t>(image.size(), size))) {
    useImage();
  }
  FileBytes(const FileBytes &) = delete;
  FileBytes &operator=(const FileBytes &) = delete;

  // The byte at `position`, 0 to 255; -1 past the end of the file or when the file fails.
  int32_t at(uint64_t position) {
    if (position >= start_ && position - start_ < filled_) return data_[position - start_];
    return fill(position);
  }

  // The bytes from `position` on that the buffer holds, at most `most` of them, filling it
  // first when it does not hold `position`; empty where at() gives -1. Valid until the next
  // call of either.
  std::span<const uint8_t> from(uint64_t position, uint32_t most) {
    if (position < start_ || position - start_ >= filled_) {
      if (fill(position) == kEndOfData) return {};
    }
    const uint64_t at = position - start_;
    return {data_ + at, static_cast<size_t>(std::min<uint64_t>(most, filled_ - at))};
  }

  uint64_t size() const { return size_; }

 private:
  static constexpr uint32_t kCapacity = 4096;
  int32_t fill(uint64_t position);
  void useImage() {
    data_ = image_.data();
    start_ = 0;
    filled_ = image_.size();
  }

  BlockFile *file_;
  uint64_t size_;
  std::span<const uint8_t> image_;
  const uint8_t *data_ = nullptr;  // the image, or buffer_
  uint64_t start_ = 0;             // the position of data_[0]
  uint64_t filled_ = 0;            // valid bytes at data_
  uint8_t buffer_[kCapacity]{};
};

}  // namespace samna::convert::info
