// SPDX-License-Identifier: BSD-2-Clause
// Loading an IndexBlock and moving along its chain of data blocks.
#include "input/charfile.h"
#include "storage/layout.h"

namespace samna::storage {

void readIndexBlock(CharFile *f, int16_t header[3], int16_t entries[kIndexEntries]) {
  // Taken from the CharFile directly: these bytes are not part of the logical stream.
  auto word = [f] {
    const int32_t low = VwCharGet(f);
    return static_cast<int16_t>(combineWord(low, VwCharGet(f)));
  };
  for (int i = 0; i < 3; ++i) header[i] = word();
  for (int i = 0; i < kIndexEntries; ++i) entries[i] = word();
}

void loadIndex(CharFile *f, SamProc *context) {
  SamData &d = context->data;
  if (d.page != 0) input::charSeek(f, pageOffset(d.page), VW_SEEK_SET);
  readIndexBlock(f, d.indexHeader, d.index);
}

namespace {

void stepPage(CharFile *f, SamProc *context) {
  SamData &d = context->data;
  d.pageFirstLine = static_cast<int16_t>(d.prevPageLastLine + 1);
  ++d.page;
  loadIndex(f, context);
  d.save.slot = 0;
}

}  // namespace

void nextBlock(CharFile *f, SamProc *context) {
  SamData &d = context->data;
  int16_t slot = boundedSlot(d.save.slot);
  if (slot == kSlotDone && d.indexHeader[kContinuationWord] == kContinues && d.page < kLastPage) {
    stepPage(f, context);
    slot = 0;
  }
  while (slot < kSlotDone && d.index[slot] <= 0) ++slot;
  d.save.slot = slot;
  if (slot == kSlotDone) return;  // read on with the bytes that physically follow
  if (input::charSeek(f, static_cast<uint32_t>(d.index[slot]) * kBlockSize, VW_SEEK_SET) != 0) return;
  d.save.slot = static_cast<int16_t>(slot + 1);
}

}  // namespace samna::storage

extern "C" void getblkndx(CharFile *f, SamProc *context) { samna::storage::loadIndex(f, context); }

extern "C" void nxtblk(CharFile *f, SamProc *context) { samna::storage::nextBlock(f, context); }
