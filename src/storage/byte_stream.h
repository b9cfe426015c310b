// The logical byte stream as the readers inside the library take it: sam_getbyte and
// sam_getint inlined where they are used, and bytes taken in bulk where no block change can fall
// among them.
#pragma once

#include <cstdint>

#include "input/charfile.h"
#include "storage/layout.h"

namespace samna::storage {

// sam_getbyte: a byte through VwCharGet, counted in blockOffset; the move to the next block
// comes right after the block's last byte.
inline int32_t getByte(CharFile *f, SamProc *context) {
  const int32_t byte = VwCharGet(f);
  int16_t &offset = context->data.save.blockOffset;
  offset = static_cast<int16_t>(static_cast<uint16_t>(offset) + 1u);
  if (offset == static_cast<int16_t>(kBlockSize) && byte >= 0) [[unlikely]] {
    nextBlock(f, context);
    offset = 0;
  }
  return byte;
}

// sam_getint.
inline int32_t getWord(CharFile *f, SamProc *context) {
  const int32_t low = getByte(f, context);
  const int32_t high = getByte(f, context);
  return combineWord(low, high);
}

}  // namespace samna::storage
