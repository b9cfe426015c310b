// SPDX-License-Identifier: BSD-2-Clause
// Counters that grow with the document, started by the test hook just below their limits so
// that a few characters cross them: they stop there, with no overflow (which the sanitizer
// build would abort on) and no wrap-around.
#include <gtest/gtest.h>

#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

convert::RenderOptions nearTheLimit(uint64_t headroom) {
  convert::RenderOptions options;
  options.counterHeadroom = headroom;
  return options;
}

// HTML's column goes on across the parts of a paragraph cut at the cap; a tab at the limit is
// as wide as nothing.
TEST(CounterLimits, HtmlColumnStopsAtItsLimit) {
  const std::vector<Paragraph> paragraphs = {Para().text(U"ab").end(End::kCapped),
                                             Para().continued().text(U"c\u00e9").tab().text(U"x")};
  EXPECT_EQ(renderBody(Format::kHtml, paragraphs, nearTheLimit(144)),
            "<p>abc\u00e9<span class=\"tab\" style=\"width:0pt\">\t</span>x</p>\n");
  // Without the hook, the same paragraph has its tab where the columns put it.
  EXPECT_EQ(renderBody(Format::kHtml, paragraphs),
            "<p>abc\u00e9<span class=\"tab\" style=\"width:7.2pt\">\t</span>x</p>\n");
}

TEST(CounterLimits, RtfGapNumberStopsAtItsLimit) {
  const std::string mark =
      "{\\*\\bkmkstart samna-gap-18446744073709551615}{\\*\\bkmkend samna-gap-18446744073709551615}";
  EXPECT_EQ(renderBody(Format::kRtf, {Para().gap().gap().text(U"x")}, nearTheLimit(1)),
            "\\pard\\li0\\ri0\\fi0 " + mark + mark + "x\\par\n");
}

}  // namespace
}  // namespace samna::test
