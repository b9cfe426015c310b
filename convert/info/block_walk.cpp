// SPDX-License-Identifier: BSD-2-Clause
#include "info/block_walk.h"

#include <algorithm>

namespace samna::convert::info {

BlockWalk::BlockWalk(BlockFile *file, uint64_t fileSize, WalkObserver *observer, uint64_t limit,
                     std::span<const uint8_t> image)
    : bytes_(file, fileSize, image), observer_(observer), limit_(limit) {
  loadIndex();
  nextBlock();
}

int32_t BlockWalk::stop() {
  if (!ended_) limited_ = offset_ >= limit_;
  ended_ = true;
  return kEndOfData;
}

int16_t BlockWalk::indexWord() {
  const int32_t low = bytes_.at(position_++);
  return combineWord(low, bytes_.at(position_++));
}

// The IndexBlock of IndexPage p lies at p × 130048; the stream reads on after it when the page
// uses no entry.
void BlockWalk::loadIndex() {
  position_ = static_cast<uint64_t>(page_) * kPageSize;
  for (int16_t &word : index_.header) word = indexWord();
  for (int16_t &word : index_.entries) word = indexWord();
  readingOn_ = false;
  if (observer_ != nullptr) observer_->indexPage(page_, index_, offset_);
}

void BlockWalk::nextBlock() {
  if (slot_ == kIndexEntries && index_.continues() && page_ < kLastPage) {
    ++page_;
    loadIndex();
    slot_ = 0;
  }
  while (slot_ < kIndexEntries && index_.entries[slot_] <= 0) ++slot_;
  if (slot_ < kIndexEntries) {
    position_ = static_cast<uint64_t>(index_.entries[slot_]) * kBlockSize;
    ++slot_;
    return;
  }
  if (!readingOn_ && observer_ != nullptr) observer_->readOn(page_, offset_, position_);
  readingOn_ = true;
}

// A block at a time: the stream ends inside a block that the file does not hold whole.
void BlockWalk::finish() {
  while (!ended_) {
    const uint64_t rest = kBlockSize - blockOffset_;
    const uint64_t inFile = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const uint64_t room = limit_ > offset_ ? limit_ - offset_ : 0;
    if (rest > inFile || rest > room) {
      const uint64_t taken = std::min(inFile, room);
      position_ += taken;
      offset_ += taken;
      stop();
      return;
    }
    position_ += rest;
    offset_ += rest;
    blockOffset_ = 0;
    nextBlock();
  }
}

}  // namespace samna::convert::info
