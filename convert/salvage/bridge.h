// SPDX-License-Identifier: BSD-2-Clause
// A bridge: blocks of the repaired view's own, read where the text goes on across missing data.
// Read after the block before the gap, a bridge first ends the record that block leaves cut,
// with codes that show nothing, then holds a body start record that skips to the next block;
// where that block begins inside a text line whose codes salvage can find, the bridge ends with
// that line's header instead, so that its last codes are read. At the end of the stream, a
// bridge ends the cut record and then the document.
#pragma once

#include <cstdint>

#include "salvage/block_survey.h"

namespace samna::convert::salvage {

// The bytes that end a record cut at a block's end, as the reader takes them: what the block
// holds of its header stands, what is missing is chosen so that the record ends as its length
// says and adds no character.
class Completion {
 public:
  Completion() = default;
  explicit Completion(const CutRecord &cut);

  uint32_t size() const { return size_; }  // bytes past the block's end
  uint8_t at(uint32_t i) const;            // byte i of them

 private:
  uint32_t taken_ = 0;
  int32_t type_ = 0;
  uint32_t length_ = 0;
  bool textVariant_ = true;
  uint32_t textLength_ = 0;
  uint8_t attribute_ = 0;
  uint32_t size_ = 0;
};

class Bridge {
 public:
  // Between a block that leaves `cut` cut (nothing cut at the stream's start) and `after` (null:
  // the stream ends here).
  Bridge(const CutRecord &cut, const BlockSurvey *after);
  // Whether a bridge is needed at all: not when the block before ends at a record's end and
  // the block after begins with one, or when the stream begins with the document's start.
  static bool needed(const CutRecord &cut, const BlockSurvey *after, bool atStart);

  uint32_t blocks() const { return blocks_; }
  // Copies bytes [offset, offset + n) of the bridge.
  void read(uint32_t offset, uint8_t *out, uint32_t n) const;

 private:
  uint8_t at(uint32_t i) const;
  uint8_t lineHeaderAt(uint32_t r) const;

  Completion completion_;
  bool ends_ = false;
  uint32_t size_ = 0;  // blocks_ × 512
  uint32_t blocks_ = 0;
  uint32_t header_ = 0;  // bytes of the next block's text line header at the bridge's end
  uint32_t headerLength_ = 0;
  uint32_t headerText_ = 0;  // its text length, when the header holds it
  bool pairs_ = false;       // the next block begins among a pairs-variant line's pairs
  uint32_t skip_ = 0;        // the body start record's length
};

}  // namespace samna::convert::salvage
