// SPDX-License-Identifier: BSD-2-Clause
#include "render/layout_cells.h"

#include "render/escape_text.h"
#include "render/layout_width.h"

namespace samna::convert {
namespace {

constexpr char32_t kNoBreakSpace = U'\u00A0';
constexpr char32_t kSoftHyphen = U'\u00AD';
constexpr char32_t kPageNumber = U'#';

// Characters after which a line may break though no space follows: the hyphen and the dashes,
// and the question and exclamation marks and the vertical bar, as the office suite breaks them.
bool breaksAfter(char32_t c) {
  switch (c) {
    case U'-':
    case U'?':
    case U'!':
    case U'|':
    case U'\u2010':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014': return true;
    default: return false;
  }
}

Cell textCell(char32_t c, Attrs attrs) {
  if (c == U' ') return {c, CellKind::kSpace, attrs};
  if (c == kSoftHyphen) return {c, CellKind::kSoftHyphen, attrs};
  const uint8_t width = columnWidth(c);
  return {c, CellKind::kChar, attrs, width, breaksAfter(c), width == 2};
}

}  // namespace

void appendCells(const Paragraph &p, std::vector<Cell> &cells) {
  for (const Run &run : p.runs) {
    switch (run.special) {
      case Special::kTab: cells.push_back({U'\t', CellKind::kTab, run.attrs}); continue;
      case Special::kNoBreakSpace: cells.push_back({kNoBreakSpace, CellKind::kChar, run.attrs}); continue;
      case Special::kSoftHyphen: cells.push_back({kSoftHyphen, CellKind::kSoftHyphen, run.attrs}); continue;
      case Special::kPageNumber: cells.push_back({kPageNumber, CellKind::kChar, run.attrs}); continue;
      case Special::kGap: continue;
      case Special::kNone: break;
    }
    for (uint32_t i = run.begin; i < run.end && i < p.text.size(); ++i) {
      const char32_t c = cleanChar(p.text[i]);
      if (c != kDropped) cells.push_back(textCell(c, run.attrs));
    }
  }
}

}  // namespace samna::convert
