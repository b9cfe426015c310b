// SPDX-License-Identifier: BSD-2-Clause
// The helpers every markup renderer shares: cleaning characters, decoding UTF-8 and nesting
// attribute spans.
#include <gtest/gtest.h>

#include <string>

#include "render/escape_text.h"
#include "render/inline_spans.h"
#include "render_support.h"

namespace samna::test {
namespace {

using convert::AttrSegment;
using convert::cleanChar;
using convert::kDropped;

// Tab and line feed drop like the other controls, so a raw one in the text does not survive
// cleaning. Surrogates, non-characters such as U+FDD0 and U+1FFFF, and values past U+10FFFF give
// U+FFFD. The rows sit on the edges of the ranges: 0x9F drops while 0xA0 stays.
TEST(CleanChar, ControlsDropAndWhatIsNoCharacterBecomesTheReplacement) {
  const struct {
    char32_t in, out;
  } cases[] = {
      {0x00, kDropped}, {0x09, kDropped}, {0x0A, kDropped},  {0x1F, kDropped},   {0x7F, kDropped}, {0x80, kDropped},
      {0x9F, kDropped}, {0x20, 0x20},     {0x7E, 0x7E},      {0xA0, 0xA0},       {0xD800, 0xFFFD}, {0xDFFF, 0xFFFD},
      {0xFDD0, 0xFFFD}, {0xFFFE, 0xFFFD}, {0x1FFFF, 0xFFFD}, {0x110000, 0xFFFD}, {0xFFFD, 0xFFFD}, {0x10FFFD, 0x10FFFD},
  };
  for (const auto &c : cases) EXPECT_EQ(cleanChar(c.in), c.out) << std::hex << uint32_t{c.in};
}

// Collects what the callback receives. A dropped control must not reach the callback at all, or it
// would show up here as an extra element.
std::u32string decoded(std::string_view utf8) {
  std::u32string out;
  convert::forEachChar(utf8, [&](char32_t c) { out.push_back(c); });
  return out;
}

// The number of replacements is part of the contract. A sequence cut short or overlong gives one
// U+FFFD per byte, so E2 94 at the end gives two, while an encoded surrogate is taken whole and
// gives one.
TEST(DecodeUtf8, WellFormedAndIllFormedSequences) {
  const struct {
    const char *what;
    std::string in;
    std::u32string out;
  } cases[] = {
      {"ascii", "ab", U"ab"},
      {"two to four bytes", "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80", U"\u00e9\u2500\U0001F600"},
      {"a stray continuation byte", "a\x80z", U"a\uFFFDz"},
      {"a lead byte without its continuation", "a\xc3z", U"a\uFFFDz"},
      {"cut at the end", "a\xe2\x94", U"a\uFFFD\uFFFD"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xed\xa0\x80", U"\uFFFD"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"controls dropped", "a\x01\x1b\xc2\x85z", U"az"},
  };
  for (const auto &c : cases) EXPECT_EQ(decoded(c.in), c.out) << c.what;
}

// The tokens as text: "+b@0" opens bold before character 0, "-b@2" closes it before 2.
std::string tokensOf(std::vector<AttrSegment> segments) {
  convert::SpanNester nester;
  const std::vector<convert::SpanToken> &tokens = nester.nest(segments);
  std::string out;
  for (size_t t = 0; t < tokens.size(); ++t) {
    // The letters stand in the order of the attribute bits, and the loop below shifts a token's
    // bit down to 1 to find its index. It relies on a token holding exactly one bit, as a zero
    // would keep it from stopping.
    const char *names = "biuSs";
    size_t k = 0;
    while ((tokens[t].bit >> k) != 1) ++k;
    out += (tokens[t].open ? "+" : "-") + std::string(1, names[k]) + "@" + std::to_string(tokens[t].at) + " ";
    // Partners are indexes into the same token list and must point at each other, with the same
    // bit and opposite directions.
    EXPECT_EQ(tokens[tokens[t].partner].partner, t);
    EXPECT_EQ(tokens[tokens[t].partner].bit, tokens[t].bit);
    EXPECT_NE(tokens[tokens[t].partner].open, tokens[t].open);
  }
  return out;
}

TEST(SpanNester, SpansNestAndCrossingOnesReopen) {
  EXPECT_EQ(tokensOf({}), "");
  EXPECT_EQ(tokensOf({{0, 3, 0}}), "");
  EXPECT_EQ(tokensOf({{0, 1, 0}, {1, 2, kBold}, {2, 3, 0}}), "+b@1 -b@2 ");
  // The span that lasts longer opens outside, whatever the bit order.
  EXPECT_EQ(tokensOf({{0, 1, kBold | kItalic}, {1, 2, kItalic}}), "+i@0 +b@0 -b@1 -i@2 ");
  EXPECT_EQ(tokensOf({{0, 1, kBold | kItalic}, {1, 2, kBold}}), "+b@0 +i@0 -i@1 -b@2 ");
  // Bold from 0 to 2 crosses italic from 1 to 3: italic closes with bold and opens again.
  EXPECT_EQ(tokensOf({{0, 1, kBold}, {1, 2, kBold | kItalic}, {2, 3, kItalic}}), "+b@0 +i@1 -i@2 -b@2 +i@2 -i@3 ");
  // Spans of equal length open in bit order and close in reverse, and both close before the
  // subscript opens at the same position.
  EXPECT_EQ(tokensOf({{0, 1, kUnderline | kSuper}, {1, 2, kSub}}), "+u@0 +S@0 -S@1 -u@1 +s@1 -s@2 ");
}

}  // namespace
}  // namespace samna::test
