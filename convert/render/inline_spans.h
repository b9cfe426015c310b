// SPDX-License-Identifier: BSD-2-Clause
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
  uint32_t at = 0;  // the character index it stands before (the text's size for the end)
  Attrs bit = 0;    // one SAMNA_ATTR_* bit
  bool open = false;
  uint32_t partner = 0;  // the index of the matching token
};

// Turns segments into tokens in output order. At each point the spans that end close first,
// innermost first, then the spans that begin open, outermost first. A span that ends later is
// opened outside one that ends sooner; a span crossing the end of one inside it is closed there
// and opened again, so that the tokens always nest. Besides the tokens it keeps, nest(), it
// needs a constant amount of memory: where a span ends is found by looking ahead once per
// stretch of an attribute.
class SpanNester {
 public:
  using Emit = void (*)(void *context, const SpanToken &token);

  // Every token, in order, with its partner.
  const std::vector<SpanToken> &nest(std::span<const AttrSegment> segments);
  // Every token, in order, to `emit`, without partners and without keeping any.
  void walk(std::span<const AttrSegment> segments, Emit emit, void *context);

 private:
  static constexpr size_t kBits = 8;  // the width of Attrs
  struct Open {
    Attrs bit;
    uint32_t token;
  };

  void run(std::span<const AttrSegment> segments);
  void put(const SpanToken &token);
  uint32_t stretchEnd(size_t segment, size_t k);
  void closeFrom(size_t depth, uint32_t at);
  void openMissing(size_t segment, Attrs attrs, uint32_t at);

  std::vector<SpanToken> tokens_;
  bool keep_ = true;
  Emit emit_ = nullptr;
  void *context_ = nullptr;
  uint32_t count_ = 0;  // tokens so far
  std::span<const AttrSegment> segments_;
  // Per attribute bit: the last segment of the stretch last looked at, and where it ends.
  std::array<size_t, kBits> stretchLast_{};
  std::array<uint32_t, kBits> stretchEnd_{};
  std::array<bool, kBits> stretchKnown_{};
  std::array<Open, kBits> stack_{};
  size_t depth_ = 0;
};

}  // namespace samna::convert
