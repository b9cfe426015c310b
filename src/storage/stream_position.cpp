// SPDX-License-Identifier: BSD-2-Clause
// Recording a reading position and returning to it, on whichever IndexPage it lies.
#include "input/charfile.h"
#include "storage/layout.h"

namespace {

using namespace samna::storage;

// Whether normal reading can stand in `block` with `slot` while this IndexPage is loaded:
// just after the entry that names the block, or, with every entry passed, in the bytes that
// physically follow the page's last used block.
bool pageFits(int16_t page, const int16_t header[3], const int16_t entries[kIndexEntries], uint32_t block,
              int16_t slot) {
  if (slot >= 1 && entries[slot - 1] > 0 && static_cast<uint32_t>(entries[slot - 1]) == block) {
    return true;
  }
  if (slot != kSlotDone) return false;
  uint32_t last = static_cast<uint32_t>(page) * kBlocksPerPage;  // the IndexBlock itself
  for (int i = kIndexEntries - 1; i >= 0; --i) {
    if (entries[i] > 0) {
      last = static_cast<uint32_t>(entries[i]);
      break;
    }
  }
  if (header[kContinuationWord] == kContinues) return block == last + 1;
  return block > last;
}

void loadPage(CharFile *f, SamProc *context, int16_t page) {
  context->data.page = page;
  if (page == 0) samna::input::charSeek(f, 0, VW_SEEK_SET);
  loadIndex(f, context);
}

// Walks the chain from IndexPage 0, each page once, and loads the first that fits.
void loadFittingPage(CharFile *f, SamProc *context, uint32_t block, int16_t slot) {
  for (int16_t page = 0;; ++page) {
    IndexBlock index;
    samna::input::charSeek(f, pageOffset(page), VW_SEEK_SET);
    readIndexBlock(f, index.header, index.entries);
    if (pageFits(page, index.header, index.entries, block, slot)) {
      loadPage(f, context, page);
      return;
    }
    if (index.header[kContinuationWord] != kContinues || page == kLastPage) return;
  }
}

}  // namespace

extern "C" int32_t VwStreamTell(CharFile *f, SamProc *context) {
  context->data.save.savedPos = static_cast<int32_t>(samna::input::charTell(f));
  return 0;
}

extern "C" int32_t VwStreamSeek(CharFile *f, SamProc *context) {
  SamData &d = context->data;
  const auto position = static_cast<uint32_t>(d.save.savedPos);
  const uint32_t block = position / kBlockSize;
  const int16_t slot = boundedSlot(d.save.slot);
  if (!pageFits(d.page, d.indexHeader, d.index, block, slot)) {
    loadFittingPage(f, context, block, slot);
  }
  samna::input::charSeek(f, position, VW_SEEK_SET);
  d.save.blockOffset = static_cast<int16_t>(position % kBlockSize);
  return 0;
}
