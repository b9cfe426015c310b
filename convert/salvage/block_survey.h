// SPDX-License-Identifier: BSD-2-Clause
// What the bytes of one block say about the record stream through it, read without knowing
// which block came before: where a chain of records begins that runs to the block's end, the
// record that chain leaves cut at the end, and what the bytes before it are (the tail of a
// record begun in another block). A fixed-size digest, so that salvage can hold one for every
// block that may carry data and never read a block twice.
#pragma once

#include <cstdint>
#include <span>

#include "salvage/record_layout.h"

namespace samna::convert::salvage {

enum class Content : uint8_t {
  kMissing,    // the file ends before the block begins
  kCutShort,   // the file ends inside the block
  kZeros,      // every byte 0: an unused block
  kNoRecords,  // no chain of records a writer would make (overwritten, or not a Samna block)
  kRecords,    // a chain of records to the block's end, at least one of them whole and sound
};

// The record that a block's chain leaves cut at the block's end, as far as the block holds it.
struct CutRecord {
  uint32_t taken = 0;          // its bytes in this block; 0: the chain ends at a record's end
  uint8_t prefix[kCodesAt]{};  // its first bytes, as many as the block holds
  bool restKnown = false;      // its length lies in the block
  uint32_t rest = 0;           // then its bytes past the block's end
  uint32_t codesTaken = 0;     // text variant: its codes in this block
  uint32_t runBytesTaken = 0;  // text variant: bytes of its attribute runs in this block
  uint32_t runsCover = 0;      // the characters its whole runs in this block cover
  int32_t lastAttribute = -1;  // its last attribute byte in this block; -1: none

  bool has(uint32_t offset) const { return offset < taken && offset < kCodesAt; }
  int32_t type() const { return has(kTypeAt) ? prefix[kTypeAt] : -1; }
  bool textLine() const { return type() == info::kTypeTextLine; }
  bool lengthKnown() const { return has(kLengthAt + 1); }
  uint32_t length() const { return wordAt(prefix + kLengthAt); }
  bool variantKnown() const { return has(kHasTextAt); }
  bool textVariant() const { return prefix[kHasTextAt] != 0; }
  bool textLengthKnown() const { return has(kTextLengthAt + 1); }
  int32_t textLength() const { return static_cast<int16_t>(wordAt(prefix + kTextLengthAt)); }
};

// The bytes before a block's first record: the tail of a record that began elsewhere. Salvage
// reads the text in it when it can tell where the text is.
struct Head {
  enum class Kind : uint8_t {
    kNone,    // nothing readable: skipped
    kCodes,   // a text line's last codes, then its attribute runs
    kHeader,  // a text line from inside its header on: its text length and all its codes
    kPairs,   // a pairs-variant line's last pairs, then the bytes after them
  };
  Kind kind = Kind::kNone;
  uint32_t codes = 0;           // kCodes: the codes at the block's start
  uint32_t recordOffset = 0;    // kHeader: where in the record the block's first byte lies
  bool attributeFirst = false;  // kPairs: the block begins with the attribute byte of a pair
};

struct BlockSurvey {
  Content content = Content::kMissing;
  bool chain = false;           // records run from `first` to the block's end
  uint32_t first = 0;           // where they begin
  bool startsDocument = false;  // the block begins with a body start record
  bool endsDocument = false;    // its chain reaches an end record
  bool holdsText = false;       // character codes of a text line lie in it
  CutRecord cut;
  Head head;
  uint32_t codeLikeStart = 0;  // leading bytes that read as character codes
  static constexpr uint32_t kStartBytes = 24;
  static constexpr uint32_t kBeforeFirstBytes = 32;
  uint8_t start[kStartBytes]{};              // the block's first bytes
  uint8_t beforeFirst[kBeforeFirstBytes]{};  // the bytes just before `first`, the last at the end
  uint64_t digest = 0;                       // of all 512 bytes, to know copies

  // The bytes [from, from + n) of the head, when the digest holds them; null otherwise.
  const uint8_t *headBytes(uint32_t from, uint32_t n) const;
};

// Surveys one block; fewer than 512 bytes make a block cut short, none a missing one.
BlockSurvey surveyBlock(std::span<const uint8_t> bytes);

// The attribute runs of a text line cover its T characters exactly, as a writer writes them:
// every run but the last leaves some uncovered, the last ends at T. `pairs` holds (attribute,
// length) pairs that follow `covered` characters already covered; every attribute byte is one
// a writer makes.
bool runsCoverExactly(const uint8_t *pairs, uint32_t count, uint32_t covered, int32_t textLength);

// A byte that reads as a character code of prose: printable, or a paragraph end, tab or silent
// code.
bool codeLike(uint8_t byte);

}  // namespace samna::convert::salvage
