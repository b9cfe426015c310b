// SPDX-License-Identifier: BSD-2-Clause
// The paragraph model: what the filter's output calls describe, gathered per paragraph. Every
// renderer that needs a whole paragraph works from this and from nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samna/convert.h"

namespace samna::convert {

// Character attributes of a run: the SAMNA_ATTR_* bits.
using Attrs = uint8_t;

// What a run holds: text, or one special character.
enum class Special : uint8_t {
  kNone = SAMNA_RUN_TEXT,
  kTab = SAMNA_RUN_TAB,
  kNoBreakSpace = SAMNA_RUN_NO_BREAK_SPACE,
  kSoftHyphen = SAMNA_RUN_SOFT_HYPHEN,
  kPageNumber = SAMNA_RUN_PAGE_NUMBER,
  // Salvage joined the text across data that is missing here: a run without text.
  kGap = SAMNA_RUN_GAP,
};

// A stretch of the paragraph's text with one set of attributes; a special is a run of its own
// whose text is the special's plain rendering (one character), and a gap a run of no text.
struct Run {
  Special special = Special::kNone;
  Attrs attrs = 0;
  uint32_t begin = 0;  // index into Paragraph::text
  uint32_t end = 0;    // one past the last character
};

enum class TabKind : uint8_t { kLeft = SAMNA_TAB_LEFT, kDecimal = SAMNA_TAB_DECIMAL };

struct TabStop {
  TabKind kind = TabKind::kLeft;
  int32_t position = 0;  // twips from the left edge
  bool operator==(const TabStop &) const = default;
};

inline constexpr int32_t kTwipsPerColumn = 144;
inline constexpr int32_t kDefaultRightMargin = 75 * kTwipsPerColumn;
// The line width against which the right margin (a column counted from the left edge) becomes a
// right indent: the default right margin, 7.5 inches.
inline constexpr int32_t kLineWidth = SAMNA_LINE_WIDTH_TWIPS;

// Margins, indents and tab stops in force for a paragraph, all in twips from the left edge.
// Indents are absolute: the left indent already includes the left margin.
struct Layout {
  int32_t leftMargin = 0;
  int32_t rightMargin = kDefaultRightMargin;
  int32_t leftIndent = 0;
  int32_t firstIndent = 0;
  std::vector<TabStop> tabs;

  // From the right end of the line width; 0 when the margin lies at or past it.
  int32_t rightIndent() const { return rightMargin < kLineWidth ? kLineWidth - rightMargin : 0; }
  bool operator==(const Layout &) const = default;
};

enum class End : uint8_t {
  kBreak = SAMNA_END_BREAK,
  kDocument = SAMNA_END_DOCUMENT,
  kDamaged = SAMNA_END_DAMAGED,
  kCapped = SAMNA_END_CAPPED,
  kStopped = SAMNA_END_STOPPED,
};

struct Paragraph {
  std::u32string text;    // Unicode scalar values; no control character but a special's tab
  std::vector<Run> runs;  // in order, covering text without gaps
  Layout layout;
  End end = End::kBreak;
  uint64_t index = 0;  // 0 for the first paragraph of the document
  // True when this paragraph continues one cut at the length cap.
  bool continued = false;

  bool empty() const { return text.empty(); }
};

// The most characters, and the most runs, a paragraph holds before it is cut, with a warning: a
// damaged or break-less stream, or one that switches an attribute at every character, then
// costs no more memory than a normal document.
inline constexpr uint32_t kParagraphCap = 1u << 20;
inline constexpr uint32_t kParagraphRunCap = 1u << 16;

}  // namespace samna::convert
