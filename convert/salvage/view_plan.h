// SPDX-License-Identifier: BSD-2-Clause
// The repaired view block by block: the file's blocks of the reading order at their own
// numbers, bridges at numbers past the end of the file, and IndexBlocks at p × 130048 that list
// them in order, every IndexPage full but the last. Immutable once made, so that readers on
// several threads can share it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "salvage/bridge.h"
#include "salvage/chain_plan.h"

namespace samna::convert::salvage {

class ViewPlan {
 public:
  // The view of `plan`'s order over the surveyed file; null when the order is empty.
  static std::unique_ptr<ViewPlan> make(const FileSurvey &survey, ChainPlan plan);

  uint64_t size() const { return uint64_t{sources_.size()} * kBlockSize; }
  // Bytes [position, position + n) of the view into `out`, the file's blocks read through
  // `inner`; how many, fewer at the view's end; -1 when `inner` fails.
  int64_t read(BlockFile *inner, uint64_t position, uint8_t *out, uint32_t n) const;

  const Warnings &repairs() const { return plan_.repairs; }
  const Stats &stats() const { return plan_.stats; }
  bool startsAfterGap(uint32_t block) const { return block < afterGap_.size() && afterGap_[block]; }
  bool gapBetween(uint32_t from, uint32_t to) const;
  bool synthetic(uint32_t block) const;

 private:
  struct Source {
    enum class Kind : uint8_t { kNothing, kFile, kIndex, kBridge };
    Kind kind = Kind::kNothing;
    uint32_t index = 0;   // kIndex: the page; kBridge: the bridge
    uint32_t within = 0;  // kBridge: its block
  };

  explicit ViewPlan(ChainPlan plan) : plan_(std::move(plan)) {}
  bool addBridge(const CutRecord &cut, const BlockSurvey *after, std::vector<bool> &taken);
  void addIndexPages();
  void placeRepairs();
  void indexBlock(uint32_t page, uint8_t *out) const;

  ChainPlan plan_;
  std::vector<Source> sources_;    // by view block
  std::vector<uint16_t> entries_;  // the view blocks in reading order
  std::vector<Bridge> bridges_;
  std::vector<bool> afterGap_;      // by view block
  std::vector<int32_t> place_;      // by view block: its place in the reading order, -1 for none
  std::vector<uint32_t> gapsUpTo_;  // by place: the gaps the order has passed there
  uint32_t pages_ = 0;
  uint32_t spare_ = 1;  // where the search for a bridge's block starts
};

}  // namespace samna::convert::salvage
