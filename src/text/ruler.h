// SPDX-License-Identifier: BSD-2-Clause
// The ruler record payload: format map, uninterpreted bytes, then one entry per ruler.
#pragma once

#include <cstdint>

#include "interface/samproc.h"

namespace samna::text {

inline constexpr int kFormatMapBytes = kRulerCount;
inline constexpr int kRulerSkippedBytes = 96;
inline constexpr int32_t kRulerEntriesStart = kFormatMapBytes + kRulerSkippedBytes;  // 156
inline constexpr int kEntrySkippedWords = 6;
inline constexpr int kRulerTabPairBytes = kRulerTabBytes - 1;  // 30 pairs, then the 0xFF
inline constexpr uint8_t kTabListEnd = 0xFF;

inline constexpr int32_t kPairLeft = 'L';
inline constexpr int32_t kPairRight = 'R';
inline constexpr uint8_t kTabCodeAligned = 'N';
inline constexpr uint16_t kTabAlignChar = '.';

// The ruler a format number selects through rulerMap, as an index 0 to 59; -1 for none,
// also for a format number or a map entry past the 60 rulers.
inline int selectedRuler(const SamData &d, int32_t format) {
  if (format < 1 || format > kRulerCount) return -1;
  const int number = d.rulerMap[format - 1];
  return number >= 1 && number <= kRulerCount ? number - 1 : -1;
}

}  // namespace samna::text
