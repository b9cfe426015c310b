// SPDX-License-Identifier: BSD-2-Clause
#include "render/layout_renderer.h"

#include <array>
#include <vector>

#include "render/layout_cells.h"
#include "render/layout_lines.h"

namespace samna::convert {
namespace {

// The SGR parameter of each attribute. Super- and subscript are dim: terminals and tmux drop the
// dedicated codes.
struct SgrCode {
  Attrs bit;
  char parameter;
};
constexpr std::array<SgrCode, 5> kSgrCodes = {{
    {SAMNA_ATTR_BOLD, '1'},
    {SAMNA_ATTR_ITALIC, '3'},
    {SAMNA_ATTR_UNDERLINE, '4'},
    {SAMNA_ATTR_SUPERSCRIPT, '2'},
    {SAMNA_ATTR_SUBSCRIPT, '2'},
}};

constexpr std::string_view kSgrStart = "\x1B[0";
constexpr std::string_view kSgrReset = "\x1B[0m";

// Writes lines to the sink: plain, or with the escapes that switch to each glyph's attributes.
class LineWriter : public LineOutput {
 public:
  LineWriter(Sink &sink, bool terminal) : sink_(sink), terminal_(terminal) {}

  void line(std::span<const Glyph> glyphs) override {
    Attrs shown = 0;
    for (const Glyph &g : glyphs) {
      if (terminal_ && g.attrs != shown) {
        putAttributes(g.attrs);
        shown = g.attrs;
      }
      sink_.putUtf8(g.c);
    }
    if (shown != 0) sink_.put(kSgrReset);
    sink_.put('\n');
  }

 private:
  // A reset, then each attribute of `attrs` ("ESC [0;1;4m"); dim once for both scripts.
  void putAttributes(Attrs attrs) {
    sink_.put(kSgrStart);
    bool dim = false;
    for (const SgrCode &code : kSgrCodes) {
      if ((attrs & code.bit) == 0) continue;
      if (code.parameter == '2') {
        if (dim) continue;
        dim = true;
      }
      sink_.put(';');
      sink_.put(code.parameter);
    }
    sink_.put('m');
  }

  Sink &sink_;
  bool terminal_;
};

class LayoutRenderer : public Renderer {
 public:
  LayoutRenderer(Sink &sink, const RenderOptions &options)
      : writer_(sink, options.layout == SAMNA_LAYOUT_TERMINAL), breaker_(writer_), width_(options.width) {}

  // A paragraph cut at the length cap goes on in the next one: its line is not finished yet.
  void paragraph(const Paragraph &p) override {
    if (!p.continued) breaker_.begin(lineGeometry(p.layout, width_));
    cells_.clear();
    appendCells(p, cells_);
    breaker_.add(cells_);
    if (p.end != End::kCapped) breaker_.finish();
  }

 private:
  LineWriter writer_;
  LineBreaker breaker_;
  uint32_t width_;
  std::vector<Cell> cells_;
};

}  // namespace

std::unique_ptr<Renderer> makeLayoutRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<LayoutRenderer>(sink, options);
}

}  // namespace samna::convert
