// SPDX-License-Identifier: BSD-2-Clause
// The page on a character grid: a paragraph's characters as cells, broken into lines as the office
// outputs lay them out when a character advances one column. The first line starts at the first
// indent, the others at the left indent; no text passes the right indent. Lines break at spaces
// (which vanish there), after a hyphen and the like, at a soft hyphen (shown as '-' only there),
// and before a tab, which goes to the next line with the word it leads; a word longer than the
// line is cut where the line ends. Tabs go to the paragraph's next stop, left or decimal; past the
// last stop, or where the next stop lies past the right indent, to the next multiple of five
// columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/paragraph.h"

namespace samna::convert {

enum class CellKind : uint8_t { kChar, kSpace, kTab, kSoftHyphen };

// One character of a paragraph as the layout sees it.
struct Cell {
  char32_t c = 0;  // kChar: the character shown
  CellKind kind = CellKind::kChar;
  Attrs attrs = 0;
  uint8_t width = 1;         // kChar: its columns (0 for a combining mark)
  bool breakAfter = false;   // kChar: a line may break after it (a hyphen, a dash, ...)
  bool breakAround = false;  // kChar: a line may break before and after it (a wide character)
};

// What a line shows in one place: a character (or a space) and its attributes.
struct Glyph {
  char32_t c = U' ';
  Attrs attrs = 0;
  uint8_t width = 1;
};

struct ColumnStop {
  TabKind kind = TabKind::kLeft;
  int32_t column = 0;
};

// Where a paragraph's lines stand, in columns from the left edge of the line.
struct LineGeometry {
  int32_t first = 0;              // the first line's start
  int32_t left = 0;               // the start of the lines after it
  int32_t right = 0;              // the column no text passes (the right indent)
  std::vector<ColumnStop> stops;  // ascending, one per column
};

// The grid geometry of a paragraph's layout on a line of `width` columns: its margins, indents
// and tab stops from twips to columns, and kept within reach of the line.
LineGeometry lineGeometry(const Layout &layout, uint32_t width);

class LineOutput {
 public:
  virtual ~LineOutput() = default;
  // One finished line, its trailing blanks dropped.
  virtual void line(std::span<const Glyph> glyphs) = 0;
};

// Lays out one paragraph at a time, in pieces: each piece's complete lines go out as soon as they
// are known, the unfinished one waits for the next piece or the paragraph's end.
class LineBreaker {
 public:
  explicit LineBreaker(LineOutput &out) : out_(out) {}

  void begin(LineGeometry geometry);
  void add(std::span<const Cell> cells);
  // The paragraph's last line; an empty paragraph is an empty line.
  void finish();

 private:
  // A place where the current line may end: cells [start, end) on it, the next line from `next`.
  struct Break {
    size_t end = 0;
    size_t next = 0;
    bool hyphen = false;
  };

  // Lays out the line that starts at `start`; the index its successor starts at, or none when
  // the cells end first and `last` is false.
  bool layLine(size_t start, bool last, size_t &next);
  std::optional<Break> breakBefore(size_t k, int32_t contentEnd, bool content, bool onlyTabs) const;
  int32_t tabTarget(size_t tab, int32_t column) const;
  int32_t widthBeforePoint(size_t from) const;
  void emit(size_t start, const Break &brk);
  int32_t lineStart() const { return firstLine_ ? geometry_.first : geometry_.left; }

  LineOutput &out_;
  LineGeometry geometry_;
  std::vector<Cell> cells_;  // from the current line's start on
  std::vector<Glyph> glyphs_;
  bool firstLine_ = true;
};

}  // namespace samna::convert
