// SPDX-License-Identifier: BSD-2-Clause
// HTML5: one <p> per paragraph with its indents as inline CSS, attributes as nested elements.
// The page is the document's line width, set in a monospace font whose character is one column
// (0.1 in), so that tab stops and indents measured in columns fall where the document put them.
// A salvage gap is an empty span of the class samna-gap. Besides the paragraph, a paragraph
// costs the renderer a segment per change of attributes: the elements stream out as they nest.
#include <algorithm>
#include <array>
#include <string>

#include "model/meaning.h"
#include "render/counter.h"
#include "render/escape_text.h"
#include "render/inline_spans.h"
#include "render/renderer.h"
#include "render/utf8.h"

namespace samna::convert {
namespace {

constexpr int32_t kTwipsPerPoint = 20;
// Where a tab goes past the last tab stop: the next multiple of half an inch.
constexpr int32_t kDefaultTabTwips = 720;

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";

constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    "body { width: 540pt; margin: 1em auto; font-family: monospace; font-size: 12pt; }\n"
    "p { margin-top: 0; margin-bottom: 0; white-space: pre-wrap; }\n"
    ".tab { display: inline-block; white-space: normal; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

constexpr std::string_view kTail = "</body>\n</html>\n";
constexpr std::string_view kGap = "<span class=\"samna-gap\"></span>";

constexpr AsciiEscapes kEscapes = [] {
  AsciiEscapes e{};
  e['&'] = "&amp;";
  e['<'] = "&lt;";
  e['>'] = "&gt;";
  e['"'] = "&quot;";
  e['\''] = "&#39;";
  return e;
}();

// What stands for itself: printable ASCII without an escape.
constexpr std::array<bool, 128> kItself = [] {
  std::array<bool, 128> table{};
  for (char32_t c = 0x20; c < 0x7F; ++c) table[c] = kEscapes[c].empty();
  return table;
}();

// Characters written a chunk at a time, and the most bytes one of them takes ("&quot;").
constexpr uint32_t kChunk = 256;
constexpr uint32_t kMostBytes = 6;

struct Element {
  Attrs bit;
  std::string_view open, close;
};

constexpr std::array<Element, 5> kElements = {{
    {SAMNA_ATTR_BOLD, "<b>", "</b>"},
    {SAMNA_ATTR_ITALIC, "<i>", "</i>"},
    {SAMNA_ATTR_UNDERLINE, "<u>", "</u>"},
    {SAMNA_ATTR_SUPERSCRIPT, "<sup>", "</sup>"},
    {SAMNA_ATTR_SUBSCRIPT, "<sub>", "</sub>"},
}};

const Element &elementOf(Attrs bit) {
  return *std::find_if(kElements.begin(), kElements.end(), [&](const Element &e) { return e.bit == bit; });
}

// Twips as points, exactly: a twip is a twentieth of a point, so two decimals always suffice.
void putPoints(Sink &sink, int64_t twips) {
  if (twips < 0) sink.put('-');
  const uint64_t magnitude = twips < 0 ? 0 - static_cast<uint64_t>(twips) : static_cast<uint64_t>(twips);
  sink.putNumber(static_cast<int64_t>(magnitude / kTwipsPerPoint));
  const uint64_t fraction = magnitude % kTwipsPerPoint * (100 / kTwipsPerPoint);
  if (fraction != 0) {
    sink.put('.');
    sink.put(static_cast<char>('0' + fraction / 10));
    if (fraction % 10 != 0) sink.put(static_cast<char>('0' + fraction % 10));
  }
  sink.put("pt");
}

// How many columns follow a decimal tab before its text reaches the decimal point (or the next
// tab, or the paragraph's end).
int64_t columnsBeforePoint(const Paragraph &p, uint32_t from) {
  uint32_t i = from;
  while (i < p.text.size() && p.text[i] != U'.' && p.text[i] != U'\t') ++i;
  return i - from;
}

// Where the text after a tab starting at `column` begins: at the nearest stop past it, a
// decimal stop counted back by the text before its point; past every stop, at the next default
// (or, at the counter's limit, where it stands).
int64_t tabTarget(const Paragraph &p, uint32_t after, int64_t column) {
  const int64_t beforePoint = columnsBeforePoint(p, after) * kTwipsPerColumn;
  int64_t best = 0;
  bool found = false;
  for (const TabStop &stop : p.layout.tabs) {
    int64_t target = stop.position;
    if (stop.kind == TabKind::kDecimal) target -= beforePoint;
    if (target > column && (!found || target < best)) {
      best = target;
      found = true;
    }
  }
  if (found) return best;
  const int64_t passed =
      column >= 0 ? column / kDefaultTabTwips : -((kDefaultTabTwips - 1 - column) / kDefaultTabTwips);
  return saturatingAdd(passed * kDefaultTabTwips, int64_t{kDefaultTabTwips});
}

class HtmlRenderer : public Renderer {
 public:
  HtmlRenderer(Sink &sink, uint64_t counterHeadroom) : sink_(sink), counterHeadroom_(counterHeadroom) {}

  void begin(const DocumentMeta &meta) override {
    sink_.put(kHead);
    forEachChar(meta.title, [&](char32_t c) { putEscapedUtf8(sink_, kEscapes, c); });
    sink_.put(kStyle);
  }

  void paragraph(const Paragraph &p) override {
    if (!p.continued) {
      openParagraph(p.layout);
      column_ = counterStart(int64_t{p.layout.firstIndent}, counterHeadroom_);
      if (p.empty() && p.end != End::kCapped) sink_.put("<br>");
    }
    putRuns(p);
    if (p.end != End::kCapped) sink_.put("</p>\n");
  }

  void end() override { sink_.put(kTail); }

 private:
  void openParagraph(const Layout &layout) {
    const int64_t first = int64_t{layout.firstIndent} - layout.leftIndent;
    const int64_t right = layout.rightIndent();
    if (layout.leftIndent == 0 && first == 0 && right == 0) {
      sink_.put("<p>");
      return;
    }
    sink_.put("<p style=\"");
    const char *separator = "";
    const auto property = [&](std::string_view name, int64_t twips) {
      if (twips == 0) return;
      sink_.put(separator);
      sink_.put(name);
      putPoints(sink_, twips);
      separator = ";";
    };
    property("margin-left:", layout.leftIndent);
    property("text-indent:", first);
    property("margin-right:", right);
    sink_.put("\">");
  }

  // The runs with the elements of their attributes between them. A gap has no text and so no
  // segment: it stands inside the elements that open where it stands.
  void putRuns(const Paragraph &p) {
    segments_.clear();
    for (const Run &run : p.runs) {
      if (run.special == Special::kGap) continue;
      if (!segments_.empty() && segments_.back().attrs == run.attrs) segments_.back().end = run.end;
      else segments_.push_back({run.begin, run.end, run.attrs});
    }
    paragraph_ = &p;
    nextRun_ = 0;
    nester_.walk(segments_, &HtmlRenderer::putToken, this);
    putRunsBefore(UINT32_MAX);
  }

  // An element goes out after every run that begins before it.
  static void putToken(void *context, const SpanToken &token) {
    auto *self = static_cast<HtmlRenderer *>(context);
    self->putRunsBefore(token.at);
    const Element &e = elementOf(token.bit);
    self->sink_.put(token.open ? e.open : e.close);
  }

  void putRunsBefore(uint32_t at) {
    const Paragraph &p = *paragraph_;
    for (; nextRun_ < p.runs.size() && p.runs[nextRun_].begin < at; ++nextRun_) putRun(p, p.runs[nextRun_]);
  }

  void putRun(const Paragraph &p, const Run &run) {
    switch (run.special) {
      case Special::kTab: return putTab(p, run.end);
      case Special::kNoBreakSpace: return putColumn("&nbsp;");
      case Special::kSoftHyphen: return sink_.put("&shy;");
      case Special::kPageNumber: return putColumn("<span class=\"page-number\">#</span>");
      case Special::kGap: return sink_.put(kGap);
      case Special::kNone: break;
    }
    for (uint32_t i = run.begin; i < run.end;) {
      const uint32_t n = std::min(run.end - i, kChunk);
      if (sink_.room() >= n * kMostBytes) {
        putChunk(p.text.data() + i, n);
      } else {
        for (uint32_t k = i; k < i + n; ++k) putChar(p.text[k]);
      }
      i += n;
    }
  }

  void putChar(char32_t raw) {
    const char32_t c = cleanChar(raw);
    if (c == kDropped) return;
    putEscapedUtf8(sink_, kEscapes, c);
    advance();
  }

  void advance() { column_ = saturatingAdd(column_, int64_t{kTwipsPerColumn}); }

  // Characters straight into the sink's buffer, which has room for the most they can take: a
  // character that stands for itself is one byte, by table.
  // The column moves on once for the chunk's characters, as it would for each of them.
  void putChunk(const char32_t *text, uint32_t n) {
    char *out = sink_.next();
    char *const start = out;
    uint32_t columns = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const char32_t raw = text[k];
      if (raw < 0x80 && kItself[raw]) {
        *out++ = static_cast<char>(raw);
        ++columns;
        continue;
      }
      const char32_t c = cleanChar(raw);
      if (c == kDropped) continue;
      ++columns;
      if (c < 0x80) {
        out = std::copy(kEscapes[c].begin(), kEscapes[c].end(), out);
      } else {
        out = encodeUtf8(out, c);
      }
    }
    sink_.wrote(static_cast<size_t>(out - start));
    column_ = saturatingAdd(column_, int64_t{columns} * kTwipsPerColumn);
  }

  void putColumn(std::string_view markup) {
    sink_.put(markup);
    advance();
  }

  // A tab is an inline block as wide as the way to its stop, reckoned on the first line with
  // one column per character; the tab character inside keeps the words apart as text.
  void putTab(const Paragraph &p, uint32_t after) {
    const int64_t target = tabTarget(p, after, column_);
    sink_.put("<span class=\"tab\" style=\"width:");
    putPoints(sink_, target - column_);
    sink_.put("\">\t</span>");
    column_ = target;
  }

  Sink &sink_;
  uint64_t counterHeadroom_;
  SpanNester nester_;
  std::vector<AttrSegment> segments_;
  const Paragraph *paragraph_ = nullptr;  // the one putRuns() writes
  size_t nextRun_ = 0;                    // its first run not yet written
  int64_t column_ = 0;                    // where the next character stands on the first line, in twips
};

}  // namespace

std::unique_ptr<Renderer> makeHtmlRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<HtmlRenderer>(sink, options.counterHeadroom);
}

}  // namespace samna::convert
