// SPDX-License-Identifier: BSD-2-Clause
#include "info/file_bytes.h"

#include <algorithm>
#include <limits>

namespace samna::convert::info {

// Inside the image, the image. Beyond it, the file; its seek takes a 32-bit offset, and a Samna
// file never reaches further than that. A read that goes on from the last one takes a whole
// buffer; one that jumps, as the blocks of a shuffled chain do, takes the rest of its block,
// which is all the walk will want there.
int32_t FileBytes::fill(uint64_t position) {
  if (position < image_.size()) {
    useImage();
    return data_[position];
  }
  const bool onward = position == start_ + filled_;
  data_ = buffer_;
  filled_ = 0;
  start_ = position;
  if (position >= size_ || position > std::numeric_limits<uint32_t>::max()) return kEndOfData;
  if (file_ == nullptr || file_->seek == nullptr || file_->read == nullptr) return kEndOfData;
  if (file_->seek(file_, VW_SEEK_SET, static_cast<int32_t>(static_cast<uint32_t>(position))) != 0) {
    return kEndOfData;
  }
  const uint64_t span = onward ? kCapacity : kBlockSize - position % kBlockSize;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(span, size_ - position));
  uint32_t got = 0;
  if (file_->read(file_, buffer_, wanted, &got) != 0) return kEndOfData;
  filled_ = std::min(got, wanted);
  return filled_ == 0 ? kEndOfData : buffer_[0];
}

}  // namespace samna::convert::info
