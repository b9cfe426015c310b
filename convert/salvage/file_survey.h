// SPDX-License-Identifier: BSD-2-Clause
// One pass over the part of a file that may hold a Samna document's data: every block of the
// first 32768 surveyed once, in file order, and every IndexBlock read whole and judged.
#pragma once

#include <cstdint>
#include <vector>

#include "salvage/block_survey.h"
#include "samna/samna.h"

namespace samna::convert::salvage {

// Pages whose IndexBlock can lie among the first 32768 blocks: 0 to 129.
inline constexpr uint32_t kPageCount = (info::kBlockCount + info::kBlocksPerPage - 1) / info::kBlocksPerPage;

inline bool indexPlace(uint32_t block) { return block % info::kBlocksPerPage == 0; }
inline uint32_t indexBlockOf(uint32_t page) { return page * info::kBlocksPerPage; }

struct PageSurvey {
  enum class State : uint8_t {
    kMissing,  // the file ends before its IndexBlock does
    kLost,     // its place holds no IndexBlock: zeros, overwritten, or another format's bytes
    kSound,    // an IndexBlock a writer would make, listing blocks that hold records
  };
  State state = State::kMissing;
  bool continues = false;        // its continuation word says another IndexPage follows
  std::vector<int16_t> listed;   // its used entries, in entry order
  std::vector<uint8_t> entries;  // where each of them stands among the 253
};

struct FileSurvey {
  uint64_t size = 0;
  std::vector<BlockSurvey> blocks;  // by block number: every block that begins inside the file
  std::vector<PageSurvey> pages;    // by page number, kPageCount of them

  const BlockSurvey &block(uint32_t n) const;  // a missing one past the surveyed blocks
  bool sound(uint32_t page) const { return pages[page].state == PageSurvey::State::kSound; }
};

// Reads `file` (`size` bytes) once through its BlockFile, the first 16 MiB at most.
FileSurvey surveyFile(BlockFile *file, uint64_t size);

}  // namespace samna::convert::salvage
