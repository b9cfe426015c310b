// SPDX-License-Identifier: BSD-2-Clause
// The block structure as the walk meets it: IndexPages and their used entries counted, blocks
// that the file does not hold or that are listed again, and pages the stream reads on from.
#pragma once

#include <bitset>
#include <cstdint>

#include "info/block_walk.h"
#include "info/findings.h"

namespace samna::convert::info {

class ChainCheck : public WalkObserver {
 public:
  ChainCheck(uint64_t fileSize, Findings &findings) : size_(fileSize), findings_(findings) {}

  void indexPage(int16_t page, const IndexBlock &index, uint64_t streamOffset) override;
  void readOn(int16_t page, uint64_t streamOffset, uint64_t fileOffset) override;
  // The record stream ended at `streamOffset`: a note when it went on into the bytes read on
  // after the last data block of the last IndexPage.
  void recordsEndAt(uint64_t streamOffset);

  // IndexPages the stream steps through whose IndexBlock begins inside the file.
  uint32_t pages() const { return pages_; }
  uint64_t dataBlocks() const { return dataBlocks_; }
  // IndexPage 0: some used entry is a block that begins inside the file; every used entry is a
  // block that the file holds whole.
  bool firstPageReachesData() const { return firstAny_; }
  bool firstPageWhole() const { return firstAll_; }

 private:
  void checkIndexBlock(int16_t page, uint64_t streamOffset);
  // Checks one used entry; false when the stream ends inside its block.
  bool checkEntry(int16_t page, int entry, int16_t block, Where where);

  uint64_t size_;
  Findings &findings_;
  uint32_t pages_ = 0;
  uint64_t dataBlocks_ = 0;
  uint32_t pageEntries_ = 0;  // used entries of the page loaded last
  bool pageContinues_ = false;
  bool firstAny_ = false;
  bool firstAll_ = false;
  bool finalReadOn_ = false;  // the last IndexPage has been read on from, at finalWhere_
  int16_t finalPage_ = 0;
  Where finalWhere_;
  std::bitset<kBlockCount> listed_;
};

}  // namespace samna::convert::info
