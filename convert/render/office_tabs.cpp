// SPDX-License-Identifier: BSD-2-Clause
#include "render/office_tabs.h"

#include <algorithm>

namespace samna::convert {

// Sorts a copy, then drops repeats. The sort must come first and be stable, as std::unique keeps
// the first of equal neighbours: positions 720 (decimal), 360, 720 become 360, 720 (decimal).
std::vector<TabStop> orderedTabStops(const std::vector<TabStop> &tabs) {
  std::vector<TabStop> ordered = tabs;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TabStop &a, const TabStop &b) { return a.position < b.position; });
  const auto repeated = std::unique(ordered.begin(), ordered.end(),
                                    [](const TabStop &a, const TabStop &b) { return a.position == b.position; });
  ordered.erase(repeated, ordered.end());
  return ordered;
}

}  // namespace samna::convert
