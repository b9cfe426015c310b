// SPDX-License-Identifier: BSD-2-Clause
// Carving: the blocks no IndexPage of the chain lists but which hold records, joined into runs
// by the records they complete, and attached to the listed chain where it meets a lost
// IndexPage.
#pragma once

#include <cstdint>
#include <vector>

#include "salvage/listed_chain.h"

namespace samna::convert::salvage {

struct Segment {
  std::vector<uint32_t> blocks;
  int64_t follows = -1;   // the listed block it goes after
  int64_t precedes = -1;  // the listed block it goes before
  bool placed = false;
};

class Carver {
 public:
  Carver(const FileSurvey &survey, const ListedChain &chain, Mode mode, ChainPlan &plan)
      : survey_(survey),
        chain_(chain),
        mode_(mode),
        plan_(plan),
        next_(survey.blocks.size(), -1),
        prev_(survey.blocks.size(), -1),
        carved_(survey.blocks.size(), false),
        listed_(survey.blocks.size(), false),
        parent_(survey.blocks.size()) {
    std::iota(parent_.begin(), parent_.end(), 0U);
    for (const Listed &l : chain.blocks) listed_[l.block] = true;
  }

  // The carved runs of blocks, each in the order its records give.
  std::vector<Segment> run();
  bool linked(uint32_t a, uint32_t b) const { return next_[a] == static_cast<int64_t>(b); }

 private:
  void pickBlocks();
  void join();
  bool link(uint32_t a, uint32_t b);
  uint32_t find(uint32_t n) {
    while (parent_[n] != n) n = parent_[n] = parent_[parent_[n]];
    return n;
  }
  void leaveOutStrayEnds();
  std::vector<Segment> segments();
  void leaveOutStrayStarts(std::vector<Segment> &segments);

  const FileSurvey &survey_;
  const ListedChain &chain_;
  Mode mode_;
  ChainPlan &plan_;
  std::vector<int64_t> next_, prev_;
  std::vector<bool> carved_, listed_;
  std::vector<uint32_t> parent_;
};

// Whether the text line, ruler or other record that block `a` leaves cut at its end goes on at
// the start of block `b`: `b`'s first record begins where the cut one ends, and for a text line
// the codes and attribute runs at `b`'s start are the ones its header asks for.
bool continuesInto(const BlockSurvey &a, const BlockSurvey &b);

}  // namespace samna::convert::salvage
