// SPDX-License-Identifier: BSD-2-Clause
// The character buffer: bytes of a host BlockFile, 2048 at a time, taken one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "samna/samna.h"

inline constexpr uint32_t kCharBufferSize = 2048;

struct CharFile {
  int16_t avail;    // bytes in buf not yet taken; below 0 once a refill found no data
  uint32_t filled;  // valid bytes in buf, as the last read reported (at most 2048)
  uint32_t base;    // file position of buf[0]
  uint8_t buf[kCharBufferSize];
  uint8_t *next;         // the next byte to hand out
  BlockFile *blockFile;  // the file read; never closed by the CharFile
};

static_assert(offsetof(CharFile, avail) == 0);
static_assert(offsetof(CharFile, filled) == 4);
static_assert(offsetof(CharFile, base) == 8);
static_assert(offsetof(CharFile, buf) == 12);
static_assert(offsetof(CharFile, next) == (sizeof(void *) == 8 ? 2064 : 2060));
static_assert(offsetof(CharFile, blockFile) == offsetof(CharFile, next) + sizeof(void *));
static_assert(sizeof(void *) != 4 || sizeof(CharFile) == 2068);

namespace samna::input {

// The slow half of VwCharGet: lowers avail once more (held at its 16-bit floor) and refills.
int32_t charGetRefill(CharFile *f);

// The library's own names of vxfilbuf, VwCharSeek, VwBlockToChar and VwCharToBlock: calls from
// inside go straight to them, while the exported names stay open to a host's interposition.
int32_t refill(CharFile *f);
int32_t charSeek(CharFile *f, uint32_t offset, int16_t whence);
CharFile *wrapBlock(BlockFile *file);
BlockFile *unwrapBlock(CharFile *f);

// VwCharTell: the file position of the next byte.
inline uint32_t charTell(const CharFile *f) {
  return f->base + f->filled - static_cast<uint32_t>(static_cast<int32_t>(f->avail));
}

}  // namespace samna::input

// The per-byte rule of every reader: the next byte, 0 to 255, or -1 at end of data.
// The fast path is one test, one decrement and one load; avail never leaves its range.
inline int32_t VwCharGet(CharFile *f) {
  if (f->avail > 0) {
    --f->avail;
    return *f->next++;
  }
  return samna::input::charGetRefill(f);
}
