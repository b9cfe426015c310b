// SPDX-License-Identifier: BSD-2-Clause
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

// How many bytes can be taken at once, exactly as getByte would take them one by one: bytes the
// buffer holds, short of the one that completes the block (whose taking moves to the next
// block). 0 where the buffer is empty or at end of data, and where blockOffset stands past a
// block's end, so that those bytes go through getByte.
inline int32_t directBytes(const CharFile *f, const SamProc *context) {
  const int32_t toBlockEnd = static_cast<int32_t>(kBlockSize) - 1 - context->data.save.blockOffset;
  const int32_t held = f->avail;
  const int32_t n = held < toBlockEnd ? held : toBlockEnd;
  return n > 0 ? n : 0;
}

// Takes n bytes, n at most directBytes(): the buffer's avail and next and blockOffset end where
// n calls of getByte leave them. Gives the first of the bytes.
inline const uint8_t *takeDirect(CharFile *f, SamProc *context, int32_t n) {
  const uint8_t *bytes = f->next;
  f->next += n;
  f->avail = static_cast<int16_t>(f->avail - n);
  int16_t &offset = context->data.save.blockOffset;
  offset = static_cast<int16_t>(offset + n);
  return bytes;
}

// Takes `count` bytes and drops them; false when end of data came first.
inline bool skipBytes(CharFile *f, SamProc *context, uint32_t count) {
  while (count != 0) {
    const uint32_t n = static_cast<uint32_t>(directBytes(f, context));
    if (n != 0) {
      const uint32_t step = n < count ? n : count;
      takeDirect(f, context, static_cast<int32_t>(step));
      count -= step;
    } else {
      if (getByte(f, context) < 0) return false;
      --count;
    }
  }
  return true;
}

}  // namespace samna::storage
