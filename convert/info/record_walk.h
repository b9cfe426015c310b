// SPDX-License-Identifier: BSD-2-Clause
// The record stream inside the logical byte stream, walked as the filter's scanner walks it:
// stray bytes before a marker dropped, type 0xFF ends, 0xFE starts the body, type 3 is a ruler,
// type 1 a text line once the body has started, every other record skipped by its length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "info/block_walk.h"
#include "info/findings.h"

namespace samna::convert::info {

// What the record stream holds.
struct StreamContents {
  std::array<uint64_t, 256> records{};  // by type, cut-short records included
  uint64_t rulerRecords = 0;
  uint64_t rulerEntries = 0;  // entries read by their word counts, at most 60 a record
  uint64_t textLines = 0;     // text lines in the text variant (codes, then attribute runs)
  uint64_t pairsLines = 0;    // text lines in the pairs variant
  uint64_t paragraphs = 0;    // code 17 in text lines
  uint64_t textCodes = 0;     // every other code in text lines
  uint8_t attributeBits = 0;  // the attribute byte bits that switch an attribute on somewhere
  uint64_t strayBytes = 0;
  uint64_t streamBytes = 0;  // logical bytes taken, up to the end record or the end of data
  bool markerAtStart = false;
  bool bodyStart = false;
  bool endRecord = false;
};

class RecordWalk {
 public:
  // `limitMessage`: what to say when the walk stops at its limit.
  RecordWalk(BlockWalk &walk, Findings &findings, StreamContents &contents, std::string limitMessage = {})
      : walk_(walk), findings_(findings), out_(contents), limitMessage_(std::move(limitMessage)) {}

  // Walks to the end record or the end of the data.
  void run();

 private:
  int32_t byte() { return walk_.next(); }
  int32_t word();
  Where here() const;
  Where lastByte() const;

  bool record(Where at);  // false when the stream ends with it
  void lengthRecord(int32_t type, Where at);
  void skip(uint32_t n);
  uint16_t ruler(int32_t length, Where at);  // gives what remains to skip
  void textLine(Where at);
  int32_t linePairs(int32_t length);
  int32_t lineText();
  void character(int32_t code);
  void attribute(int32_t value);
  void codes(uint32_t n);  // n character codes, a span at a time
  void pairs(uint32_t n);  // n (code, attribute byte) pairs, a span at a time
  void attributeByte(uint8_t value) {
    if ((value & kAttrIgnored) == 0) out_.attributeBits |= static_cast<uint8_t>(value & kAttrBitsUsed);
  }
  static constexpr uint8_t kAttrBitsUsed = [] {
    uint8_t bits = 0;
    for (const AttributeBit &a : kAttributeBits) bits |= a.bit;
    return bits;
  }();
  void strayRun(bool atEnd);
  void finish();

  BlockWalk &walk_;
  Findings &findings_;
  StreamContents &out_;
  Where strayStart_;
  uint64_t strayCount_ = 0;
  std::string limitMessage_;
};

}  // namespace samna::convert::info
