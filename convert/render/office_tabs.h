// SPDX-License-Identifier: BSD-2-Clause
// Tab stops as the office formats hold them: a set of positions in ascending order. The model
// keeps them as the document listed them, repeats and disorder included.
#pragma once

#include <vector>

#include "model/paragraph.h"

namespace samna::convert {

// The stops sorted by position; of stops at one position the first listed is kept.
std::vector<TabStop> orderedTabStops(const std::vector<TabStop> &tabs);

}  // namespace samna::convert
