// SPDX-License-Identifier: BSD-2-Clause
// CommonMark: a paragraph per block, separated by a blank line. Bold and italic become ** and *
// where the flanking rules let the delimiters open and close exactly there, else <b> and <i>;
// underline, raised and lowered text are always inline HTML. Every character that could be read
// as syntax is escaped, and whitespace that starts a paragraph is written as character
// references, so that it neither indents a code block nor disappears. A salvage gap is the
// inline HTML of an empty span of the class samna-gap, standing inside the attributes of the
// text that follows it.
#include <array>
#include <string>

#include "render/escape_markdown.h"
#include "render/inline_spans.h"
#include "render/markdown_emphasis.h"
#include "render/renderer.h"

namespace samna::convert {
namespace {

struct Markup {
  Attrs bit;
  std::string_view delimiter;  // empty: no Markdown of its own
  std::string_view open, close;
};

constexpr std::array<Markup, 5> kMarkups = {{
    {SAMNA_ATTR_BOLD, "**", "<b>", "</b>"},
    {SAMNA_ATTR_ITALIC, "*", "<i>", "</i>"},
    {SAMNA_ATTR_UNDERLINE, "", "<u>", "</u>"},
    {SAMNA_ATTR_SUPERSCRIPT, "", "<sup>", "</sup>"},
    {SAMNA_ATTR_SUBSCRIPT, "", "<sub>", "</sub>"},
}};

constexpr Attrs kEmphasis = SAMNA_ATTR_BOLD | SAMNA_ATTR_ITALIC;
constexpr std::string_view kPageNumber = "<span class=\"page-number\">#</span>";
constexpr std::string_view kGap = "<span class=\"samna-gap\"></span>";

const Markup &markupOf(Attrs bit) {
  for (const Markup &m : kMarkups) {
    if (m.bit == bit) return m;
  }
  return kMarkups.front();
}

// A character to write, with what it carries.
struct Cell {
  char32_t c;
  Attrs attrs;
  Special special;
};

bool isSpaceCell(const Cell &cell) {
  return cell.special == Special::kTab || cell.special == Special::kNoBreakSpace ||
         (cell.special == Special::kNone && isMarkdownSpace(cell.c));
}

// Whitespace at the paragraph's start, written as a character reference.
bool isLeadingSpace(const Cell &cell) {
  return cell.special == Special::kTab || (cell.special == Special::kNone && cell.c == U' ');
}

// Where the paragraph is in its first characters: a block can only start there.
enum class LineState : uint8_t { kLeading, kDigits, kInside };

class MarkdownRenderer : public Renderer {
 public:
  explicit MarkdownRenderer(Sink &sink) : sink_(sink) {}

  void paragraph(const Paragraph &p) override {
    // A paragraph cut at the length cap goes on in the same line: the markup at the cut is
    // inline HTML, which needs no flanking.
    const bool joins = p.continued && lineOpen_;
    fillCells(p, joins);
    if (!cells_.empty()) {
      moveSpacesOutOfEmphasis();
      fillSegments();
      tokens_ = &nester_.nest(segments_);
      fillSides();
      delimited_ = &emphasis_.choose(*tokens_, sides_, kEmphasis, joins, p.end == End::kCapped);
      if (wrote_ && !joins) sink_.put('\n');
      putCells(joins);
      wrote_ = true;
      lineOpen_ = true;
    }
    if (p.end != End::kCapped && lineOpen_) {
      sink_.put('\n');
      lineOpen_ = false;
    }
  }

 private:
  // A gap, which has no text, is a cell of its own, written as inline HTML.
  void fillCells(const Paragraph &p, bool joins) {
    cells_.clear();
    bool gaps = false;
    for (const Run &run : p.runs) {
      if (run.special == Special::kGap) {
        cells_.push_back({0, run.attrs, Special::kGap});
        gaps = true;
      }
      for (uint32_t i = run.begin; i < run.end; ++i) {
        const char32_t c = run.special == Special::kNone ? cleanChar(p.text[i]) : p.text[i];
        if (c != kDropped) cells_.push_back({c, run.attrs, run.special});
      }
    }
    if (gaps) giveGapsTheAttrsAfter();
    leading_ = 0;
    while (!joins && leading_ < cells_.size() && isLeadingSpace(cells_[leading_])) ++leading_;
  }

  // A gap takes the attributes of the text after it (the last text's at the end), so that it
  // neither breaks a span nor makes one.
  void giveGapsTheAttrsAfter() {
    Attrs next = 0;
    for (size_t i = cells_.size(); i-- > 0;) {
      if (cells_[i].special == Special::kGap) continue;
      next = cells_[i].attrs;
      break;
    }
    for (size_t i = cells_.size(); i-- > 0;) {
      if (cells_[i].special == Special::kGap) cells_[i].attrs = next;
      else next = cells_[i].attrs;
    }
  }

  // Emphasis that begins or ends with whitespace cannot be written with delimiters: the
  // whitespace moves outside it.
  void moveSpacesOutOfEmphasis() {
    for (const Markup &m : kMarkups) {
      if ((m.bit & kEmphasis) == 0) continue;
      size_t i = 0;
      while (i < cells_.size()) {
        if ((cells_[i].attrs & m.bit) == 0) {
          ++i;
          continue;
        }
        size_t end = i;
        while (end < cells_.size() && (cells_[end].attrs & m.bit) != 0) ++end;
        trim(i, end, m.bit);
        i = end;
      }
    }
  }

  void trim(size_t begin, size_t end, Attrs bit) {
    const auto clear = [&](size_t k) { cells_[k].attrs = static_cast<Attrs>(cells_[k].attrs & ~bit); };
    while (begin < end && isSpaceCell(cells_[begin])) clear(begin++);
    while (end > begin && isSpaceCell(cells_[end - 1])) clear(--end);
  }

  void fillSegments() {
    segments_.clear();
    for (size_t i = 0; i < cells_.size(); ++i) {
      const auto at = static_cast<uint32_t>(i);
      if (!segments_.empty() && segments_.back().attrs == cells_[i].attrs) segments_.back().end = at + 1;
      else segments_.push_back({at, at + 1, cells_[i].attrs});
    }
  }

  void fillSides() {
    sides_.resize(cells_.size());
    for (size_t i = 0; i < cells_.size(); ++i) sides_[i] = sideOfCell(i);
  }

  // How the written form of a cell looks to the flanking rules: character references, escapes
  // and inline HTML begin and end with punctuation.
  Side sideOfCell(size_t i) const {
    const Cell &cell = cells_[i];
    if (cell.special != Special::kNone)
      return cell.special == Special::kTab && i >= leading_ ? Side::kSpace : Side::kPunctuation;
    if (i < leading_) return Side::kPunctuation;
    return sideOf(cell.c);
  }

  void putCells(bool joins) {
    state_ = joins ? LineState::kInside : LineState::kLeading;
    size_t t = 0;
    for (size_t i = 0; i <= cells_.size(); ++i) {
      for (; t < tokens_->size() && (*tokens_)[t].at == i; ++t) putToken(t);
      if (i < cells_.size()) putCell(i);
    }
  }

  void putToken(size_t t) {
    const SpanToken &token = (*tokens_)[t];
    const Markup &m = markupOf(token.bit);
    if ((*delimited_)[t]) sink_.put(m.delimiter);
    else sink_.put(token.open ? m.open : m.close);
  }

  void putCell(size_t i) {
    const Cell &cell = cells_[i];
    if (i < leading_) return sink_.put(cell.special == Special::kTab ? "&#9;" : "&#32;");
    switch (cell.special) {
      case Special::kTab: sink_.put('\t'); break;
      case Special::kNoBreakSpace: sink_.put("&nbsp;"); break;
      case Special::kSoftHyphen: sink_.put("&shy;"); break;
      case Special::kPageNumber: sink_.put(kPageNumber); break;
      case Special::kGap: sink_.put(kGap); break;
      case Special::kNone: return putText(cell.c);
    }
    state_ = LineState::kInside;
  }

  // The first character may start a block, and so may a '.' or ')' after leading digits (an
  // ordered list); everything else is escaped as inline syntax.
  void putText(char32_t c) {
    const bool digit = c >= U'0' && c <= U'9';
    if (state_ == LineState::kLeading) {
      putEscapedUtf8(sink_, kMarkdownLineStart, c);
      state_ = digit ? LineState::kDigits : LineState::kInside;
      return;
    }
    if (state_ == LineState::kDigits && !digit) {
      putEscapedUtf8(sink_, c == U'.' || c == U')' ? kMarkdownLineStart : kMarkdownInline, c);
      state_ = LineState::kInside;
      return;
    }
    putEscapedUtf8(sink_, kMarkdownInline, c);
  }

  Sink &sink_;
  SpanNester nester_;
  std::vector<Cell> cells_;
  size_t leading_ = 0;  // how many cells of leading whitespace
  std::vector<AttrSegment> segments_;
  const std::vector<SpanToken> *tokens_ = nullptr;  // the nester's
  std::vector<Side> sides_;
  EmphasisChoice emphasis_;
  const std::vector<bool> *delimited_ = nullptr;  // per token: written as a delimiter, not as HTML
  LineState state_ = LineState::kLeading;
  bool wrote_ = false;
  bool lineOpen_ = false;  // a paragraph cut at the cap has been written without its line end
};

}  // namespace

std::unique_ptr<Renderer> makeMarkdownRenderer(Sink &sink, const RenderOptions &) {
  return std::make_unique<MarkdownRenderer>(sink);
}

}  // namespace samna::convert
