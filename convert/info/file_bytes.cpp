#include "info/file_bytes.h"

#include <algorithm>
#include <limits>

namespace samna::convert::info {

// The BlockFile's seek takes a 32-bit offset; a Samna file never reaches further than that.
int32_t FileBytes::fill(uint64_t position) {
  filled_ = 0;
  start_ = position;
  if (position >= size_ || position > std::numeric_limits<uint32_t>::max()) return kEndOfData;
  if (file_ == nullptr || file_->seek == nullptr || file_->read == nullptr) return kEndOfData;
  if (file_->seek(file_, VW_SEEK_SET, static_cast<int32_t>(static_cast<uint32_t>(position))) != 0) {
    return kEndOfData;
  }
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(kCapacity, size_ - position));
  uint32_t got = 0;
  if (file_->read(file_, buffer_, wanted, &got) != 0) return kEndOfData;
  filled_ = std::min(got, wanted);
  return filled_ == 0 ? kEndOfData : buffer_[0];
}

}  // namespace samna::convert::info
