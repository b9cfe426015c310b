// SPDX-License-Identifier: BSD-2-Clause
// The refill of the character buffer and the telling of its position.
#include <algorithm>

#include "input/block_calls.h"
#include "input/charfile.h"

namespace {

constexpr int16_t kAvailFloor = INT16_MIN;

// Puts the host file at base: a refill never assumes the file stands where the last one left it.
void positionAtBase(CharFile *f) {
  uint32_t position = 0;
  const int32_t told = samna::input::hostTell(f->blockFile, &position);
  if (told != samna::input::kHostOk || position != f->base) {
    samna::input::hostSeek(f->blockFile, VW_SEEK_SET, static_cast<int32_t>(f->base));
  }
}

}  // namespace

namespace samna::input {

int32_t refill(CharFile *f) {
  f->base += f->filled;
  positionAtBase(f);
  uint32_t got = 0;
  const int32_t result = samna::input::hostRead(f->blockFile, f->buf, kCharBufferSize, &got);
  // A host that reports more than it was asked for still only filled the buffer.
  f->filled = result == samna::input::kHostOk ? std::min(got, kCharBufferSize) : 0;
  if (f->filled == 0) return -1;
  f->avail = static_cast<int16_t>(f->filled - 1);
  f->next = f->buf + 1;
  return f->buf[0];
}

int32_t charGetRefill(CharFile *f) {
  if (f->avail > kAvailFloor) --f->avail;
  return refill(f);
}

}  // namespace samna::input

extern "C" int32_t vxfilbuf(CharFile *f) { return samna::input::refill(f); }

extern "C" uint32_t VwCharTell(CharFile *f) { return samna::input::charTell(f); }
