// SPDX-License-Identifier: BSD-2-Clause
// Where the fields of a record lie, counted from its marker: the envelope (marker, type, 16-bit
// length) and the text line header that info/format.h describes by payload offsets. Salvage
// reads records that a block boundary cuts, so it counts from the marker.
#pragma once

#include <cstdint>

#include "info/format.h"

namespace samna::convert::salvage {

using info::kBlockSize;

// The envelope: marker, type, and the payload length, little-endian.
inline constexpr uint32_t kTypeAt = 1;
inline constexpr uint32_t kLengthAt = 2;
inline constexpr uint32_t kEnvelopeBytes = 4;

// A text line: format number, bytes not interpreted, the has-text byte, then in the text variant
// the text length T, T codes and the attribute runs; in the pairs variant the pairs.
inline constexpr uint32_t kFormatAt = kEnvelopeBytes;
inline constexpr uint32_t kHasTextAt = kEnvelopeBytes + info::kLineHeaderBytes - 1;  // 17
inline constexpr uint32_t kPairsAt = kEnvelopeBytes + info::kLineHeaderBytes;        // 18
inline constexpr uint32_t kTextLengthAt = kPairsAt;                                  // 18
inline constexpr uint32_t kCodesAt = kTextLengthAt + 2;                              // 20
inline constexpr uint32_t kRunBytes = 2;                                             // attribute byte, run length
// The payload a text-variant line takes with no codes: its header, T and the first run.
inline constexpr int32_t kTextLineMinimum = static_cast<int32_t>(kCodesAt - kEnvelopeBytes + kRunBytes);

// A code the reader counts as a character and shows nothing for, and the tab code.
inline constexpr uint8_t kSilentCode = 27;
inline constexpr uint8_t kTabCode = 26;
// A first run this long covers every character of a line that salvage completes.
inline constexpr uint8_t kLongestRun = 255;

// The attribute bits a writer sets: the attributes and the bit that makes a byte change nothing.
inline constexpr uint8_t kAttributeMask = [] {
  uint8_t bits = info::kAttrIgnored;
  for (const info::AttributeBit &a : info::kAttributeBits) bits |= a.bit;
  return bits;
}();

inline bool plausibleAttribute(uint8_t value) { return (value & ~kAttributeMask) == 0; }

// Record lengths salvage believes: the reader takes 0x8000 and more as negative, and no record a
// writer makes is longer than a few blocks.
inline constexpr uint32_t kLongestRecord = 0x7FFF;
inline constexpr uint32_t kLongestOtherRecord = 0x1000;

inline uint32_t wordAt(const uint8_t *bytes) { return bytes[0] | static_cast<uint32_t>(bytes[1]) << 8; }

}  // namespace samna::convert::salvage
