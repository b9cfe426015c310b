// SPDX-License-Identifier: BSD-2-Clause
// VwCharSeek: moves within the buffered bytes without calling the host, or empties the buffer.
#include "input/block_calls.h"
#include "input/charfile.h"

namespace {

// The target of a seek from its end: where the host file says its end-relative offset lies.
bool endTarget(CharFile *f, uint32_t offset, uint32_t *target) {
  using namespace samna::input;
  if (hostSeek(f->blockFile, VW_SEEK_END, static_cast<int32_t>(offset)) != kHostOk) return false;
  return hostTell(f->blockFile, target) == kHostOk;
}

}  // namespace

namespace samna::input {

int32_t charSeek(CharFile *f, uint32_t offset, int16_t whence) {
  uint32_t target = offset;
  if (whence == VW_SEEK_CUR) {
    target = charTell(f) + offset;
  } else if (whence == VW_SEEK_END) {
    if (!endTarget(f, offset, &target)) return -1;
  }
  const uint32_t inBuffer = target - f->base;
  if (target >= f->base && inBuffer < f->filled) {
    f->avail = static_cast<int16_t>(f->filled - inBuffer);
    f->next = f->buf + inBuffer;
    return 0;
  }
  f->filled = 0;
  f->avail = 0;
  f->base = target;
  const int32_t sought = hostSeek(f->blockFile, VW_SEEK_SET, static_cast<int32_t>(target));
  return sought == kHostOk ? 0 : -1;
}

}  // namespace samna::input

extern "C" int32_t VwCharSeek(CharFile *f, uint32_t offset, int16_t whence) {
  return samna::input::charSeek(f, offset, whence);
}
