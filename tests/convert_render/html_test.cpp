// SPDX-License-Identifier: BSD-2-Clause
// HTML: the document frame, paragraphs with their layout, elements, specials and escapes,
// byte-exact.
#include <gtest/gtest.h>

#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

// Leaves out the document frame, so the expectations hold only the paragraph elements.
std::string html(const std::vector<Paragraph> &paragraphs) { return renderBody(Format::kHtml, paragraphs); }

struct Case {
  const char *what;
  Paragraph paragraph;
  const char *expected;
};

// Each paragraph is rendered as a document of its own, so no column or open span carries over from
// one row to the next.
void expectCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) EXPECT_EQ(html({c.paragraph}), c.expected) << c.what;
}

// The body's 540pt is the full line of 10800 twips, the width that right margins are measured
// against. The pre-wrap rule keeps runs of spaces as they are in the text, which is why spaces
// need no escape. The tab class turns that off, so the tab character inside the span does not add
// to the width given in its style.
TEST(HtmlRender, DocumentFrameWithTheEscapedTitle) {
  EXPECT_EQ(render(Format::kHtml, {Para().text(U"x")}, {"a<b>&\"c'", "CP437"}),
            "<!DOCTYPE html>\n"
            "<html>\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<title>a&lt;b&gt;&amp;&quot;c&#39;</title>\n"
            "<style>\n"
            "body { width: 540pt; margin: 1em auto; font-family: monospace; font-size: 12pt; }\n"
            "p { margin-top: 0; margin-bottom: 0; white-space: pre-wrap; }\n"
            ".tab { display: inline-block; white-space: normal; }\n"
            "</style>\n"
            "</head>\n"
            "<body>\n"
            "<p>x</p>\n"
            "</body>\n"
            "</html>\n");
}

// The title arrives as bytes and goes through decoding first: FF becomes U+FFFD, 01 disappears, C3
// A9 stays as one letter, and the three bytes of the surrogate give a single U+FFFD.
TEST(HtmlRender, TitleBytesThatAreNotUtf8OrAreControlsAreReplacedOrDropped) {
  const std::string out = render(Format::kHtml, {}, {"a\xff\x01\xc3\xa9\xed\xa0\x80z", "CP437"});
  EXPECT_NE(out.find("<title>a\uFFFD\u00e9\uFFFDz</title>"), std::string::npos) << out;
}

// Tags have no rule about neighbouring spaces or letters, so spaces stay inside the element. Where
// spans cross, the inner one is closed and opened again: bold over "ab" and italic over "bc" give
// an italic element inside the bold one and a second after it.
TEST(HtmlRender, Attributes) {
  expectCases({
      {"bold", Para().text(U"a").text(U"b", kBold), "<p>a<b>b</b></p>\n"},
      {"italic", Para().text(U"i", kItalic), "<p><i>i</i></p>\n"},
      {"underline", Para().text(U"u", kUnderline), "<p><u>u</u></p>\n"},
      {"superscript", Para().text(U"s", kSuper), "<p><sup>s</sup></p>\n"},
      {"subscript", Para().text(U"s", kSub), "<p><sub>s</sub></p>\n"},
      {"spaces stay inside", Para().text(U" b ", kBold), "<p><b> b </b></p>\n"},
      {"the longer span outside", Para().text(U"a", kBold | kItalic).text(U"b", kItalic), "<p><i><b>a</b>b</i></p>\n"},
      {"equal spans in table order", Para().text(U"a", kUnderline | kBold | kSub),
       "<p><b><u><sub>a</sub></u></b></p>\n"},
      {"crossing spans reopen", Para().text(U"a", kBold).text(U"b", kBold | kItalic).text(U"c", kItalic),
       "<p><b>a<i>b</i></b><i>c</i></p>\n"},
      {"switching", Para().text(U"a", kBold).text(U"b", kItalic).text(U"c", kBold),
       "<p><b>a</b><i>b</i><b>c</b></p>\n"},
      {"runs of equal attributes join", Para().text(U"a", kBold).nbsp(kBold).text(U"b", kBold),
       "<p><b>a&nbsp;b</b></p>\n"},
  });
}

// The page number has no value in the output: a "#" in a classed span holds its place, and it
// takes attributes like text.
TEST(HtmlRender, SpecialsAndEscapes) {
  expectCases({
      {"no-break space", Para().text(U"a").nbsp().text(U"b"), "<p>a&nbsp;b</p>\n"},
      {"soft hyphen", Para().text(U"a").shy().text(U"b"), "<p>a&shy;b</p>\n"},
      {"page number", Para().page(kBold), "<p><b><span class=\"page-number\">#</span></b></p>\n"},
      {"markup characters", Para().text(U"<a href=\"x\">&'</a>"),
       "<p>&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;</p>\n"},
      {"other characters as UTF-8", Para().text(U"\u00e9\u2500\U0001F600"), "<p>\u00e9\u2500\U0001F600</p>\n"},
  });
}

// A point is 20 twips, and text-indent is the first line's position less the left indent: 720 -
// 1440 = -720 twips gives -36pt. The right margin is the distance to the line's end, (10800 -
// 9360) / 20 = 72pt, and one past the end is left out instead of turning negative. Properties that
// are zero are not written, and without any the style attribute goes too.
TEST(HtmlRender, LayoutAsInlineStyleInPoints) {
  expectCases({
      {"none", Para().text(U"x"), "<p>x</p>\n"},
      {"left indent", Para().indents(720, 720).text(U"x"), "<p style=\"margin-left:36pt\">x</p>\n"},
      {"hanging", Para().indents(1440, 720).text(U"x"), "<p style=\"margin-left:72pt;text-indent:-36pt\">x</p>\n"},
      {"first line", Para().indents(0, 144).text(U"x"), "<p style=\"text-indent:7.2pt\">x</p>\n"},
      {"odd twips", Para().indents(1, 0).text(U"x"), "<p style=\"margin-left:0.05pt;text-indent:-0.05pt\">x</p>\n"},
      // The margin is already inside the indents: only the right one adds an indent.
      {"margins", Para().margins(720, 9360).indents(720, 720).text(U"x"),
       "<p style=\"margin-left:36pt;margin-right:72pt\">x</p>\n"},
      {"right margin past the line", Para().margins(0, 12000).text(U"x"), "<p>x</p>\n"},
  });
}

// A character is 144 twips wide, and a tab's width is the distance from the current column to the
// next stop beyond it. After "ab" the column is 288, so a stop at 144 is passed over and 720 - 288
// = 432 twips gives 21.6pt. Past the last stop, "abcdef" ends at 864 and the next half inch is
// 1440, which gives 576 twips or 28.8pt. The first line's indent counts as the starting column,
// and stops are searched by position, not by the order they were added.
TEST(HtmlRender, TabsReachTheirStopsOnAColumnGrid) {
  expectCases({
      // "ab" ends at column 2 (288 twips); the stop is at 1440.
      {"left stop", Para().tabStop(1440).text(U"ab").tab().text(U"c"),
       "<p>ab<span class=\"tab\" style=\"width:57.6pt\">\t</span>c</p>\n"},
      {"next stop after the column", Para().tabStop(144).tabStop(720).text(U"ab").tab(),
       "<p>ab<span class=\"tab\" style=\"width:21.6pt\">\t</span></p>\n"},
      // Three columns before the point: the text starts at 1440 - 432.
      {"decimal stop", Para().tabStop(1440, true).tab().text(U"123.45"),
       "<p><span class=\"tab\" style=\"width:50.4pt\">\t</span>123.45</p>\n"},
      {"past the last stop, every half inch", Para().tabStop(144).text(U"abcdef").tab(),
       "<p>abcdef<span class=\"tab\" style=\"width:28.8pt\">\t</span></p>\n"},
      {"from the first-line indent", Para().indents(720, 1440).tabStop(2160).tab(),
       "<p style=\"margin-left:36pt;text-indent:36pt\"><span class=\"tab\" style=\"width:36pt\">\t</span></p>\n"},
      {"stops in any order", Para().tabStop(2880).tabStop(1440).tab().tab(),
       "<p><span class=\"tab\" style=\"width:72pt\">\t</span><span class=\"tab\" style=\"width:72pt\">\t</span></p>\n"},
  });
}

// A paragraph element without content would have no height, so the line break keeps the blank line
// visible.
TEST(HtmlRender, EmptyParagraphsHoldALineBreak) {
  EXPECT_EQ(html({Para(), Para().text(U"a"), Para()}), "<p><br></p>\n<p>a</p>\n<p><br></p>\n");
}

// The continuation keeps the column where the cut left it: "ab" from 720 ends at 1008.
TEST(HtmlRender, ACappedParagraphGoesOnInTheSameElement) {
  // Bold is closed at the cut and opened again, but no second paragraph element or style is
  // written. The tab then runs from 1008 to the stop at 1152, which is 144 twips or 7.2pt. The
  // stop is set only on the continuation, so its own stops are the ones that count.
  EXPECT_EQ(html({Para().indents(720, 720).text(U"a", kBold).end(End::kCapped),
                  Para().continued().indents(720, 720).text(U"b", kBold).tabStop(1152).tab(), Para().text(U"c")}),
            "<p style=\"margin-left:36pt\"><b>a</b><b>b</b><span class=\"tab\" style=\"width:7.2pt\">\t</span></p>\n"
            "<p>c</p>\n");
}

}  // namespace
}  // namespace samna::test
