// SPDX-License-Identifier: BSD-2-Clause
// Documents for the record scanner and the ruler parser: a logical stream that ends exactly
// where its records end, opened as a host opens it, and the scanner called with guarded
// variables.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "documents.h"

namespace samna::test {

// The file of `records` cut right after the last record byte, so that the logical stream gives
// -1 there and not after the zeros that fill a block.
inline Bytes cutDocument(const writer::Records &records) {
  writer::Packed packed = writer::pack(records.bytes());
  const size_t size = records.size();
  const size_t inLast = size % writer::kBlockSize == 0 ? writer::kBlockSize : size % writer::kBlockSize;
  EXPECT_EQ(size_t{packed.blocks.back()} + 1, packed.file.size() / writer::kBlockSize);
  packed.file.resize(size_t{packed.blocks.back()} * writer::kBlockSize + inLast);
  return packed.file;
}

// Opens the stream and forgets the section call, so that only what follows is recorded.
inline void openQuietly(Session &s) {
  ASSERT_EQ(s.open(), 0);
  s.recorder.clear();
}

// What is left of the logical stream (at most `limit` bytes are read).
inline size_t bytesLeft(Session &s, size_t limit = 1 << 20) {
  size_t n = 0;
  while (n < limit && sam_getbyte(s.charFile, s.context) != -1) ++n;
  return n;
}

inline constexpr int16_t kUnset = 0x5A5A;      // a variable GetLineLength has not written
inline constexpr uint8_t kGuardByte = 0xA7;    // a lineText byte GetLineLength has not written
inline constexpr size_t kLineTextBytes = 200;  // the caller's buffer
inline constexpr size_t kGuardBytes = 64;      // watched bytes past it

// The caller's variables of one GetLineLength call, with the result.
struct LineOut {
  int32_t result = 0;
  int16_t recUsed = kUnset;
  int16_t recLength = kUnset;
  int16_t charCount = kUnset;
  int16_t hasText = kUnset;
  int16_t curAttr = kUnset;
  int16_t runCount = kUnset;
  std::array<uint8_t, kLineTextBytes + kGuardBytes> text{};

  // The first n bytes of the caller's buffer.
  std::string textBytes(size_t n) const { return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)}; }
  // Bytes of the caller's buffer that GetLineLength wrote, counted from the start.
  size_t written() const {
    size_t n = text.size();
    while (n > 0 && text[n - 1] == kGuardByte) --n;
    return n;
  }
  bool guardIntact() const {
    for (size_t i = kLineTextBytes; i < text.size(); ++i) {
      if (text[i] != kGuardByte) return false;
    }
    return true;
  }
};

inline LineOut nextLine(Session &s) {
  LineOut out;
  out.text.fill(kGuardByte);
  out.result = GetLineLength(s.charFile, &out.recUsed, &out.recLength, &out.charCount, out.text.data(), &out.hasText,
                             &out.curAttr, &out.runCount, s.context);
  return out;
}

// Calls GetLineLength until it gives -1 (at most `calls` times): "text AB" for a text-variant
// line (its kept codes), "pairs 3" for a pairs-variant line (its character count), "end".
inline std::vector<std::string> walk(Session &s, int calls = 20) {
  std::vector<std::string> found;
  for (int i = 0; i < calls; ++i) {
    const LineOut line = nextLine(s);
    if (line.result != 0) {
      found.push_back(line.result == -1 ? "end" : "result " + std::to_string(line.result));
      break;
    }
    if (line.hasText == 0) {
      found.push_back("pairs " + std::to_string(line.charCount));
    } else {
      const size_t kept = line.charCount < 0 ? 0 : std::min<size_t>(line.charCount, kLineTextBytes);
      found.push_back("text " + line.textBytes(kept));
    }
  }
  return found;
}

// A text-variant line of one run, with a format number.
inline writer::TextLine textLine(std::string_view codes, uint8_t format = 0, uint8_t attr = 0) {
  writer::TextLine line;
  line.format = format;
  line.codes = writer::bytesOf(codes);
  line.runs = {{attr, static_cast<uint8_t>(codes.size())}};
  return line;
}

}  // namespace samna::test
