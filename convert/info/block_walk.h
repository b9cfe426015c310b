// SPDX-License-Identifier: BSD-2-Clause
// The core's own walk of a Samna file's block chain: the logical byte stream, byte for byte as
// the filter's reader gives it, with the logical and the file offset of every byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "info/file_bytes.h"
#include "info/format.h"
#include "samna/samna.h"

namespace samna::convert::info {

// An IndexBlock as it is read: its words little-endian and signed; a word whose low byte lies
// past the end of the file reads as -1, one whose high byte does has 0xFF there.
struct IndexBlock {
  int16_t header[kIndexHeaderWords]{};
  int16_t entries[kIndexEntries]{};

  bool continues() const { return header[kContinuationWord] == kContinues; }
};

// What the walk meets of the block structure, as it meets it.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // IndexPage `page` has been loaded; the stream's next byte has logical offset `streamOffset`.
  virtual void indexPage(int16_t page, const IndexBlock &index, uint64_t streamOffset) = 0;
  // No used entry remains on `page`: the stream reads on with the bytes that physically follow,
  // from `fileOffset` on. Told once per IndexPage.
  virtual void readOn(int16_t page, uint64_t streamOffset, uint64_t fileOffset) = 0;
};

// The logical byte stream: the used entries of IndexPage 0 in entry order (entries of 0 or below
// skipped, repeated ones read again), then those of the following IndexPages while the
// continuation word is 1 (never past IndexPage 32767). Once no used entry remains on a page the
// stream reads on with the bytes that physically follow, and steps to the next IndexPage at the
// end of 512 of them when the page continues. The stream ends at the first byte that is not in
// the file, and after `limit` bytes whatever the chain says.
class BlockWalk {
 public:
  BlockWalk(BlockFile *file, uint64_t fileSize, WalkObserver *observer = nullptr, uint64_t limit = kStreamLimit,
            std::span<const uint8_t> image = {});
  BlockWalk(const BlockWalk &) = delete;
  BlockWalk &operator=(const BlockWalk &) = delete;

  // The next byte of the stream, 0 to 255; -1 at its end and from then on.
  int32_t next() {
    if (ended_ || offset_ >= limit_) return stop();
    const int32_t byte = bytes_.at(position_);
    if (byte == kEndOfData) return stop();
    ++position_;
    ++offset_;
    if (++blockOffset_ == kBlockSize) {
      blockOffset_ = 0;
      nextBlock();
    }
    return byte;
  }

  // The next bytes of the stream as one span, as many as lie together in the file up to `most`
  // (never past the current block), handed to visit(span) before the walk steps past them;
  // gives how many. 0 at the end of the stream, as next() gives -1.
  template <typename Visit>
  uint32_t take(uint32_t most, Visit visit) {
    if (most == 0) return 0;
    if (ended_ || offset_ >= limit_) {
      stop();
      return 0;
    }
    const uint64_t room = std::min<uint64_t>({most, kBlockSize - blockOffset_, limit_ - offset_});
    const std::span<const uint8_t> bytes = bytes_.from(position_, static_cast<uint32_t>(room));
    if (bytes.empty()) {
      stop();
      return 0;
    }
    visit(bytes);
    const auto n = static_cast<uint32_t>(bytes.size());
    position_ += n;
    offset_ += n;
    blockOffset_ += n;
    if (blockOffset_ == kBlockSize) {
      blockOffset_ = 0;
      nextBlock();
    }
    return n;
  }

  // Follows the chain to the end of the stream without reading its bytes; the observer meets
  // every IndexPage the stream would step through.
  void finish();

  uint64_t offset() const { return offset_; }        // logical offset of the next byte
  uint64_t fileOffset() const { return position_; }  // file offset of the next byte
  uint64_t fileSize() const { return bytes_.size(); }
  bool ended() const { return ended_; }
  bool limited() const { return limited_; }  // ended at the limit, not at the end of the file
  int16_t page() const { return page_; }

 private:
  int32_t stop();
  void loadIndex();
  void nextBlock();
  int16_t indexWord();

  FileBytes bytes_;
  WalkObserver *observer_;
  uint64_t limit_;
  uint64_t offset_ = 0;
  uint64_t position_ = 0;
  uint32_t blockOffset_ = 0;  // bytes taken of the current block
  int16_t page_ = 0;
  int slot_ = 0;  // where the search for the next used entry starts
  bool readingOn_ = false;
  bool ended_ = false;
  bool limited_ = false;
  IndexBlock index_;
};

}  // namespace samna::convert::info
