// SPDX-License-Identifier: BSD-2-Clause
#include "render/layout_lines.h"

#include <algorithm>

#include "render/office_tabs.h"

namespace samna::convert {
namespace {

// The line when the caller names none: the document's line width.
constexpr int32_t kDefaultLineColumns = kLineWidth / kTwipsPerColumn;
// Past the last stop a tab goes to the next multiple of this many columns (half an inch).
constexpr int32_t kDefaultTabColumns = 5;
// No indent or tab stop lies further right: a damaged ruler costs no more than a wide page.
constexpr int32_t kMostColumn = 4096;
// What a soft hyphen shows where the line breaks at it.
constexpr char32_t kShownHyphen = U'-';

int32_t columnsOf(int32_t twips) { return std::clamp(twips / kTwipsPerColumn, int32_t{0}, kMostColumn); }

bool isBlank(const Glyph &g) { return g.c == U' ' || g.c == U'\u00A0'; }

}  // namespace

LineGeometry lineGeometry(const Layout &layout, uint32_t width) {
  const int32_t line = width == 0 ? kDefaultLineColumns : static_cast<int32_t>(std::min<uint32_t>(width, kMostColumn));
  LineGeometry g;
  g.first = std::min(columnsOf(layout.firstIndent), line - 1);
  g.left = std::min(columnsOf(layout.leftIndent), line - 1);
  g.right = std::clamp(line - layout.rightIndent() / kTwipsPerColumn, int32_t{0}, line);
  for (const TabStop &stop : orderedTabStops(layout.tabs)) {
    if (stop.position < 0) continue;
    const int32_t column = columnsOf(stop.position);
    if (g.stops.empty() || g.stops.back().column != column) g.stops.push_back({stop.kind, column});
  }
  return g;
}

void LineBreaker::begin(LineGeometry geometry) {
  geometry_ = std::move(geometry);
  cells_.clear();
  firstLine_ = true;
}

void LineBreaker::add(std::span<const Cell> cells) {
  cells_.insert(cells_.end(), cells.begin(), cells.end());
  size_t start = 0;
  size_t next = 0;
  while (layLine(start, false, next)) start = next;
  cells_.erase(cells_.begin(), cells_.begin() + static_cast<ptrdiff_t>(start));
}

void LineBreaker::finish() {
  size_t start = 0;
  size_t next = 0;
  while (layLine(start, true, next) && next < cells_.size()) start = next;
  cells_.clear();
  firstLine_ = true;
}

// A line that has `content` (more than spaces) may end before cell k: after spaces, before a
// tab, after a tab that begins the line, after a hyphen, beside a wide character, or at a soft
// hyphen when its '-' still fits.
std::optional<LineBreaker::Break> LineBreaker::breakBefore(size_t k, int32_t contentEnd, bool content,
                                                           bool onlyTabs) const {
  if (!content) return std::nullopt;
  const Cell &cell = cells_[k];
  const Cell &prev = cells_[k - 1];
  if (cell.kind == CellKind::kSpace || (cell.kind == CellKind::kChar && cell.width == 0)) return std::nullopt;
  if (prev.kind == CellKind::kSpace || cell.kind == CellKind::kTab) return Break{k, k, false};
  if (prev.kind == CellKind::kTab) return onlyTabs ? std::optional(Break{k, k, false}) : std::nullopt;
  if (prev.kind == CellKind::kSoftHyphen) {
    if (contentEnd + 1 > geometry_.right) return std::nullopt;
    return Break{k - 1, k, true};
  }
  if (prev.kind == CellKind::kChar && prev.breakAfter) return Break{k, k, false};
  if (cell.kind == CellKind::kChar && prev.kind == CellKind::kChar && (prev.breakAround || cell.breakAround)) {
    return Break{k, k, false};
  }
  return std::nullopt;
}

// The columns of the text after a decimal tab before its point: up to a '.', the next tab or
// the end of the cells at hand.
int32_t LineBreaker::widthBeforePoint(size_t from) const {
  int32_t width = 0;
  for (size_t i = from; i < cells_.size(); ++i) {
    const Cell &cell = cells_[i];
    if (cell.kind == CellKind::kTab || (cell.kind == CellKind::kChar && cell.c == U'.')) break;
    if (cell.kind == CellKind::kChar) width += cell.width;
    else if (cell.kind == CellKind::kSpace) ++width;
  }
  return width;
}

// Where a tab at `column` sends the text after it: the next stop past the column, a decimal stop
// counted back by the text before its point (never back past the column); a stop past the right
// indent only when it is the paragraph's first; else the next multiple of five columns.
int32_t LineBreaker::tabTarget(size_t tab, int32_t column) const {
  const std::vector<ColumnStop> &stops = geometry_.stops;
  for (size_t i = 0; i < stops.size(); ++i) {
    const ColumnStop &stop = stops[i];
    if (stop.column > geometry_.right && i > 0) break;
    if (stop.column <= column) continue;
    if (stop.kind == TabKind::kLeft) return stop.column;
    return std::max(column, stop.column - widthBeforePoint(tab + 1));
  }
  return std::min((column / kDefaultTabColumns + 1) * kDefaultTabColumns, kMostColumn);
}

bool LineBreaker::layLine(size_t start, bool last, size_t &next) {
  if (!firstLine_) {
    while (start < cells_.size() && cells_[start].kind == CellKind::kSpace) ++start;
  }
  int32_t column = lineStart();
  int32_t contentEnd = column;
  bool content = false;
  bool onlyTabs = true;
  std::optional<Break> chosen;
  for (size_t k = start; k < cells_.size(); ++k) {
    if (const std::optional<Break> b = breakBefore(k, contentEnd, content, onlyTabs)) chosen = b;
    const Cell &cell = cells_[k];
    bool overflow = false;
    switch (cell.kind) {
      case CellKind::kSpace: ++column; break;  // spaces hang past the right indent
      case CellKind::kSoftHyphen: break;
      case CellKind::kTab:
        column = tabTarget(k, column);
        contentEnd = column;
        overflow = column > geometry_.right;
        break;
      case CellKind::kChar:
        column += cell.width;
        if (cell.width > 0) contentEnd = column;
        overflow = cell.width > 0 && column > geometry_.right;
        break;
    }
    if (cell.kind != CellKind::kSpace) content = true;
    if (cell.kind != CellKind::kTab) onlyTabs = false;
    if (!overflow || k == start) continue;  // a line holds at least its first cell
    const Break b = chosen ? *chosen : Break{k, k, false};
    emit(start, b);
    next = b.next;
    return true;
  }
  if (!last) return false;
  emit(start, Break{cells_.size(), cells_.size(), false});
  next = cells_.size();
  return true;
}

void LineBreaker::emit(size_t start, const Break &brk) {
  glyphs_.clear();
  const int32_t indent = lineStart();
  glyphs_.insert(glyphs_.end(), static_cast<size_t>(indent), Glyph{});
  int32_t column = indent;
  for (size_t k = start; k < brk.end; ++k) {
    const Cell &cell = cells_[k];
    switch (cell.kind) {
      case CellKind::kSpace:
        glyphs_.push_back({U' ', cell.attrs, 1});
        ++column;
        break;
      case CellKind::kSoftHyphen: break;
      case CellKind::kTab: {
        const int32_t target = tabTarget(k, column);
        glyphs_.insert(glyphs_.end(), static_cast<size_t>(target - column), Glyph{U' ', cell.attrs, 1});
        column = target;
        break;
      }
      case CellKind::kChar:
        glyphs_.push_back({cell.c, cell.attrs, cell.width});
        column += cell.width;
        break;
    }
  }
  if (brk.hyphen) glyphs_.push_back({kShownHyphen, cells_[brk.end].attrs, 1});
  while (!glyphs_.empty() && isBlank(glyphs_.back())) glyphs_.pop_back();
  out_.line(glyphs_);
  firstLine_ = false;
}

}  // namespace samna::convert
