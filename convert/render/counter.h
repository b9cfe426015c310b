// SPDX-License-Identifier: BSD-2-Clause
// Counters of the renderers that grow with the document (columns, numbers of marks): 64 bits
// wide and stopping at their limit rather than overflowing, however long the document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace samna::convert {

inline int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline uint64_t saturatingAdd(uint64_t a, uint64_t b) {
  uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// Where a counter starts: at `natural`, or, for a test (`headroom` not 0), that far below the
// counter's limit, so that a short document crosses it.
inline uint64_t counterStart(uint64_t natural, uint64_t headroom) {
  return headroom == 0 ? natural : std::numeric_limits<uint64_t>::max() - headroom;
}
inline int64_t counterStart(int64_t natural, uint64_t headroom) {
  if (headroom == 0) return natural;
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(kMax - std::min(headroom, kMax));
}

}  // namespace samna::convert
