// SPDX-License-Identifier: BSD-2-Clause
// A paragraph's runs as the layout's cells: text through the same cleaning as every output (no
// control character survives), specials as what they stand for, a gap as nothing.
#pragma once

#include <vector>

#include "model/paragraph.h"
#include "render/layout_lines.h"

namespace samna::convert {

// Appends the cells of `p`'s runs to `cells`.
void appendCells(const Paragraph &p, std::vector<Cell> &cells);

}  // namespace samna::convert
