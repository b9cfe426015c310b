// SPDX-License-Identifier: BSD-2-Clause
// How much of the logical stream one document is read for. A chain may list the same blocks
// again and again, so that the stream is many times the bytes the file holds: reading stops at
// an absolute count or at a multiple of the bytes of the blocks the chain names, whichever comes
// first, unless the caller gives a count of its own (or none at all).
#pragma once

#include <cstdint>
#include <string>

#include "samna/samna.h"

namespace samna::convert::info {

// The IndexPages of the chain and the distinct data blocks they list, as the IndexBlocks say,
// without reading the data. A sparse file's chain can run to 32768 pages: 512 bytes each.
struct ChainSize {
  uint32_t pages = 0;
  uint32_t distinctBlocks = 0;
  uint64_t bytes() const { return (uint64_t{pages} + distinctBlocks) * 512; }
};

ChainSize measureChain(BlockFile *file, uint64_t fileSize);

struct StreamLimit {
  enum class Basis : uint8_t { kAbsolute, kChain, kGiven, kNone };
  uint64_t bytes = UINT64_MAX;
  Basis basis = Basis::kNone;
  uint64_t chainBytes = 0;  // what the chain names, for the message

  // The warning for a stream stopped at the limit.
  std::string message() const;
};

// `maxStream` as samna_options gives it: 0 for the default bounds, UINT64_MAX for none.
StreamLimit streamLimit(uint64_t maxStream, const ChainSize &chain);

}  // namespace samna::convert::info
