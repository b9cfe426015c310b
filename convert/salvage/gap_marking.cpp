// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/gap_marking.h"

namespace samna::convert::salvage {
namespace {

constexpr int64_t kBlockBytes = 512;

}  // namespace

void GapMarking::beforeText() {
  inner_.position = position;
  inner_.stop = stop;
  if (position == nullptr) return;
  // The block the filter's buffer stands in as it makes the call: after the last byte of a
  // block, already the next one.
  const int64_t block = int64_t{position->fileOffset()} / kBlockBytes;
  if (block == lastBlock_) return;
  if (lastBlock_ >= 0 && view_.gapBetween(static_cast<uint32_t>(lastBlock_), static_cast<uint32_t>(block))) {
    inner_.gap();
  }
  lastBlock_ = block;
}

void GapMarking::character(int32_t ch) {
  beforeText();
  inner_.character(ch);
}

void GapMarking::special(int32_t a, int32_t b) {
  beforeText();
  inner_.special(a, b);
}

void GapMarking::paragraphBreak(int32_t kind, int32_t second) {
  inner_.position = position;
  inner_.paragraphBreak(kind, second);
  stop = inner_.stop;
}

}  // namespace samna::convert::salvage
