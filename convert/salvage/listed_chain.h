// SPDX-License-Identifier: BSD-2-Clause
// The chain as the surviving IndexPages give it: the IndexPages it steps through, sound or lost,
// and the blocks they list, those that hold records kept in the listed order.
#pragma once

#include <cstdint>
#include <vector>

#include "salvage/chain_plan.h"

namespace samna::convert::salvage {

struct ChainPage {
  uint32_t page = 0;
  bool sound = false;
};

// IndexPage 0, then each next one while the one before continues or is lost (a lost one may
// have continued), up to the end of the file; each lost one a repair.
std::vector<ChainPage> chainPages(const FileSurvey &survey, ChainPlan &plan);

struct Listed {
  uint32_t block = 0;
  bool gapBefore = false;   // an entry before it was left out, or an IndexPage is lost
  bool openBefore = false;  // the block before it lay on a lost IndexPage
  bool openAfter = false;   // the block after it lies on a lost IndexPage
};

struct ListedChain {
  std::vector<Listed> blocks;
  std::vector<size_t> slots;  // where lost IndexPages stand: before blocks[slot]
  std::vector<bool> seen;     // by block number: listed by a page of the chain
};

// The blocks the sound pages list, in order; each one left out a repair.
ListedChain listedChain(const FileSurvey &survey, const std::vector<ChainPage> &pages, ChainPlan &plan);

}  // namespace samna::convert::salvage
