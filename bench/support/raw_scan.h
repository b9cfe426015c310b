// SPDX-License-Identifier: BSD-2-Clause
// The floor the filter is measured against: every byte of a file read through a BlockFile,
// 2048 bytes a read, and summed. It is kept as it is, so that figures taken at different times
// compare; it is not something to make faster.
#pragma once

#include <cstdint>

#include "samna/samna.h"

namespace samna::bench {

inline constexpr uint32_t kRawScanRead = 2048;

// Reads `file` from its start to its end; gives the sum of its bytes.
uint64_t rawScan(BlockFile *file);

}  // namespace samna::bench
