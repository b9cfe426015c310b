// SPDX-License-Identifier: BSD-2-Clause
// What a host may read of the filter's context while it reads a document: the reading state the
// data area keeps at fixed offsets (the interface fixes the layout, so that tools can look into
// it). The converter reads it to know where in the logical stream the filter stands; it never
// writes to it.
#pragma once

#include <cstdint>
#include <cstring>

#include "samna/samna.h"

namespace samna::convert {

// Byte offsets in the data area that begins the context.
inline constexpr size_t kContextSlot = 8;          // int16: the next IndexBlock entry to use
inline constexpr size_t kContextBlockOffset = 10;  // int16: bytes taken of the current block
inline constexpr size_t kContextIndexHeader = 28;  // 3 × int16: the loaded IndexBlock's header
inline constexpr size_t kContextIndex = 34;        // 253 × int16: its entries
inline constexpr size_t kContextPage = 540;        // int16: the loaded IndexPage
inline constexpr int kContextEntries = 253;
inline constexpr int kContextContinuationWord = 1;  // of the header: 1 when another page follows

class FilterContext {
 public:
  explicit FilterContext(const SamProc *context) : bytes_(reinterpret_cast<const uint8_t *>(context)) {}

  int16_t slot() const { return word(kContextSlot); }
  int16_t blockOffset() const { return word(kContextBlockOffset); }
  int16_t page() const { return word(kContextPage); }
  int16_t entry(int i) const { return word(kContextIndex + 2 * static_cast<size_t>(i)); }
  bool continues() const { return word(kContextIndexHeader + 2 * kContextContinuationWord) == 1; }

 private:
  int16_t word(size_t at) const {
    int16_t value;
    std::memcpy(&value, bytes_ + at, sizeof value);
    return value;
  }
  const uint8_t *bytes_;
};

}  // namespace samna::convert
