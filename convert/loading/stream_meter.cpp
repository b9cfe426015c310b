// SPDX-License-Identifier: BSD-2-Clause
#include "loading/stream_meter.h"

#include <algorithm>

namespace samna::convert {
namespace {

constexpr uint64_t kBlockBytes = 512;
// What a page the host never saw loaded gives at most: every entry and one block read on.
constexpr uint64_t kFullPage = (kContextEntries + 1) * kBlockBytes;

bool used(int16_t entry) { return entry > 0; }

}  // namespace

// The used entries in 512 bytes each; a page whose last entry is empty (or that lists none)
// also reads the block that physically follows before the next page, or to the end of the
// data when it is the last.
void StreamMeter::loadPage(const FilterContext &context) {
  used_[0] = 0;
  for (int i = 0; i < kContextEntries; ++i) {
    used_[i + 1] = static_cast<uint16_t>(used_[i] + (used(context.entry(i)) ? 1 : 0));
  }
  const uint64_t entries = used_[kContextEntries];
  const bool readsOn = entries == 0 || !used(context.entry(kContextEntries - 1));
  pageSize_ = (entries + (readsOn ? 1 : 0)) * kBlockBytes;
}

uint64_t StreamMeter::observe(const FilterContext &context) {
  const int16_t page = context.page();
  if (!seen_ || page != page_) {
    if (seen_ && page > page_) {
      before_ += pageSize_ + static_cast<uint64_t>(page - page_ - 1) * kFullPage;
    }
    seen_ = true;
    page_ = page;
    loadPage(context);
  }
  // The entry being read is the last used one before `slot`; the bytes of the used ones before
  // it are behind.
  const int slot = std::clamp<int>(context.slot(), 0, kContextEntries);
  const uint64_t usedBefore = used_[slot];
  const uint64_t behind = usedBefore > 0 ? (usedBefore - 1) * kBlockBytes : 0;
  const int16_t taken = context.blockOffset();
  return before_ + behind + static_cast<uint64_t>(std::max<int16_t>(taken, 0));
}

}  // namespace samna::convert
