// SPDX-License-Identifier: BSD-2-Clause
// Documents of any logical length, longer ones too than 32767 blocks can hold: a first block
// with the rulers and the body start, one stretch of paragraphs repeated as often as needed,
// and a last block with the end record. Every IndexPage lists the stretch's blocks again, so
// the data stays within the first 16 MiB of the file however long the logical stream grows.
#pragma once

#include <cstdint>

#include "prose.h"

namespace samna::bench {

inline constexpr uint32_t kStretchBytes = 64 * 1024;  // the repeated stretch of paragraphs

struct LongDocument {
  Bytes file;
  uint64_t logicalBytes = 0;  // the length of the logical stream, end record included
  uint32_t indexPages = 0;    // IndexPages the chain runs through
};

// A document whose logical stream is about `logicalBytes` long (at least one stretch).
LongDocument longDocument(uint64_t logicalBytes, Variant variant = Variant::kMixed);

}  // namespace samna::bench
