// Character attributes as properly nested spans: markup that must open and close in order
// (HTML elements, Markdown emphasis) gets its opening and closing points from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/paragraph.h"

namespace samna::convert {

// A stretch of a paragraph with one set of attributes; stretches come in order, without gaps.
struct AttrSegment {
  uint32_t begin = 0;
  uint32_t end = 0;
  Attrs attrs = 0;
};

// One opening or closing point of a span.
struct SpanToken {
  uint32_t at = 0;       // the character index it stands before (the text's size for the end)
  Attrs bit = 0;         // one SAMNA_ATTR_* bit
  bool open = false;
  uint32_t partner = 0;  // the index of the matching token
};

// Turns segments into tokens in output order. At each point the spans that end close first,
// innermost first, then the spans that begin open, outermost first. A span that ends later is
// opened outside one that ends sooner; a span crossing the end of one inside it is closed there
// and opened again, so that the tokens always nest.
class SpanNester {
 public:
  const std::vector<SpanToken> &nest(std::span<const AttrSegment> segments);

 private:
  static constexpr size_t kBits = 8;  // the width of Attrs
  struct Open {
    Attrs bit;
    uint32_t token;
  };

  void computeEnds(std::span<const AttrSegment> segments);
  void closeFrom(size_t depth, uint32_t at);
  void openMissing(size_t segment, Attrs attrs, uint32_t at);

  std::vector<SpanToken> tokens_;
  // For each segment and attribute bit: where the bit's unbroken stretch ends.
  std::vector<std::array<uint32_t, kBits>> ends_;
  std::array<Open, kBits> stack_{};
  size_t depth_ = 0;
};

}  // namespace samna::convert
