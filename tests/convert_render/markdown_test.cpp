// SPDX-License-Identifier: BSD-2-Clause
// Markdown: byte-exact output for hand-built paragraphs.
#include <gtest/gtest.h>

#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

// Expected strings include the final line end, which comes once after the last paragraph that has
// content.
std::string md(const std::vector<Paragraph> &paragraphs) { return renderBody(Format::kMarkdown, paragraphs); }

struct Case {
  const char *what;
  Paragraph paragraph;
  const char *expected;
};

// A paragraph alone in its document starts a line, so the escapes for the start of a block apply
// to the first character of each row.
void expectCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) EXPECT_EQ(md({c.paragraph}), c.expected) << c.what;
}

// A delimiter opens only when no space follows it and closes only when none comes before it, with
// further limits next to punctuation. Bold followed directly by italic would put three stars in a
// row with an unclear split, so the second span is written as a tag. Spans that end together may
// share a run of stars, as in the italic one that closes after the bold.
TEST(MarkdownRender, EmphasisAsDelimitersWhereTheyOpenAndCloseThere) {
  expectCases({
      {"bold", Para().text(U"a ").text(U"b", kBold).text(U" c"), "a **b** c\n"},
      {"italic", Para().text(U"a ").text(U"b", kItalic).text(U" c"), "a *b* c\n"},
      {"whole paragraph", Para().text(U"all", kBold), "**all**\n"},
      {"both at once", Para().text(U"both", kBold | kItalic), "***both***\n"},
      {"italic inside bold", Para().text(U"a ", kBold).text(U"b", kBold | kItalic).text(U" c", kBold), "**a *b* c**\n"},
      {"bold inside italic ending together", Para().text(U"a ", kItalic).text(U"b", kBold | kItalic), "*a **b***\n"},
      {"bold then italic side by side", Para().text(U"a", kBold).text(U"b", kItalic), "**a**<i>b</i>\n"},
      {"punctuation outside", Para().text(U"(").text(U"a", kBold).text(U")."), "\\(**a**).\n"},
      {"punctuation inside", Para().text(U"x ").text(U"(a)", kItalic).text(U" y"), "x *(a)* y\n"},
  });
}

// Stars next to a space on their inner side would stay literal text. The blanks at both ends of a
// span, tabs and no-break spaces included, are therefore written outside it, and a span of nothing
// but blanks gets no delimiters.
TEST(MarkdownRender, SpacesMoveOutOfEmphasis) {
  expectCases({
      {"spaces", Para().text(U"a").text(U"  b  ", kBold).text(U"c"), "a  **b**  c\n"},
      {"tab and no-break space", Para().text(U"a").tab(kItalic).text(U"b", kItalic).nbsp(kItalic).text(U"c"),
       "a\t*b*&nbsp;c\n"},
      {"only spaces", Para().text(U"a").text(U" ", kBold).text(U"b"), "a b\n"},
  });
}

// The fallback to tags is decided for each span, so one paragraph can hold both forms. In the
// crossing case bold and the first italic part are delimiters, and the italic that goes on after
// bold becomes a tag, which can keep its leading space inside. A box-drawing character counts as
// neither space nor punctuation for certain, so the text beside it gets tags too.
TEST(MarkdownRender, InlineHtmlWhereDelimitersWouldNotHold) {
  expectCases({
      {"inside a word", Para().text(U"in").text(U"side", kBold).text(U"out"), "in<b>side</b>out\n"},
      {"letter before punctuation", Para().text(U"a").text(U"(b)", kBold).text(U" c"), "a<b>(b)</b> c\n"},
      {"punctuation on both sides", Para().text(U"(").text(U"!", kItalic).text(U")"), "\\(<i>\\!</i>)\n"},
      {"crossing spans", Para().text(U"a ", kBold).text(U"b", kBold | kItalic).text(U" c", kItalic),
       "**a *b***<i> c</i>\n"},
      {"unknown character class beside a word", Para().text(U"\u2500").text(U"x", kBold).text(U"\u2500"),
       "\u2500<b>x</b>\u2500\n"},
  });
}

// Tags and delimiters nest in either order, and a tag between a delimiter and its text does not
// keep the delimiters from being used.
TEST(MarkdownRender, AttributesWithoutMarkdownAreInlineHtml) {
  expectCases({
      {"underline", Para().text(U"u", kUnderline), "<u>u</u>\n"},
      {"superscript", Para().text(U"x").text(U"2", kSuper), "x<sup>2</sup>\n"},
      {"subscript", Para().text(U"H").text(U"2", kSub).text(U"O"), "H<sub>2</sub>O\n"},
      {"underline inside bold", Para().text(U"a ").text(U"b", kBold | kUnderline).text(U" c"), "a **<u>b</u>** c\n"},
      {"bold inside underline", Para().text(U"a ", kUnderline).text(U"b", kBold | kUnderline).text(U".", kUnderline),
       "<u>a **b**.</u>\n"},
  });
}

// A tab is a plain character inside a line but a character reference at the start, where it would
// count as indentation.
TEST(MarkdownRender, Specials) {
  expectCases({
      {"tab inside", Para().text(U"a").tab().text(U"b"), "a\tb\n"},
      {"tab at the start", Para().tab().text(U"a"), "&#9;a\n"},
      {"no-break space", Para().text(U"a").nbsp().text(U"b"), "a&nbsp;b\n"},
      {"soft hyphen", Para().text(U"a").shy().text(U"b"), "a&shy;b\n"},
      {"page number", Para().text(U"p ").page(), "p <span class=\"page-number\">#</span>\n"},
      {"bold page number", Para().text(U"p ").page(kBold).text(U" q"),
       "p **<span class=\"page-number\">#</span>** q\n"},
  });
}

// Four columns of indentation would start a code block. A character reference shows as a space
// without counting as indentation, and the whole leading run is written that way, even across
// several runs and tabs. The first visible character still gets its block escape, as the "#" row
// shows.
TEST(MarkdownRender, LeadingWhitespaceMakesNoCodeBlock) {
  expectCases({
      {"four spaces", Para().text(U"    code?"), "&#32;&#32;&#32;&#32;code?\n"},
      {"spaces and tabs", Para().text(U" ").tab().text(U" x"), "&#32;&#9;&#32;x\n"},
      {"then a block character", Para().text(U"  # x"), "&#32;&#32;\\# x\n"},
      {"then bold", Para().text(U" ").text(U"b", kBold), "&#32;**b**\n"},
  });
}

// In an ordered list marker the backslash goes before the dot or parenthesis, since a backslash
// before a digit would be printed. Digits matter only when the marker follows them directly, so "3
// x. y" stays as it is. One escape is enough to break a row of equals signs, while underscores and
// tildes are escaped one by one because they also have a meaning inside a line.
TEST(MarkdownRender, EveryBlockStartIsEscaped) {
  expectCases({
      {"heading", Para().text(U"# h"), "\\# h\n"},
      {"quote", Para().text(U"> q"), "\\> q\n"},
      {"dash list", Para().text(U"- l"), "\\- l\n"},
      {"plus list", Para().text(U"+ l"), "\\+ l\n"},
      {"star list", Para().text(U"* l"), "\\* l\n"},
      {"ordered list", Para().text(U"12. l"), "12\\. l\n"},
      {"ordered list with parenthesis", Para().text(U"3) l"), "3\\) l\n"},
      {"digits without a marker", Para().text(U"3 x. y"), "3 x. y\n"},
      {"thematic break", Para().text(U"___"), "\\_\\_\\_\n"},
      {"fence", Para().text(U"~~~"), "\\~\\~\\~\n"},
      {"setext underline", Para().text(U"=="), "\\==\n"},
      {"html block", Para().text(U"<div>"), "\\<div\\>\n"},
      {"link definition", Para().text(U"[a]: b"), "\\[a\\]: b\n"},
  });
}

// Characters such as "$", "%", "+", "-" and "=" are left alone inside a line.
TEST(MarkdownRender, InlineSyntaxIsEscapedInsideWords) {
  EXPECT_EQ(md({Para().text(U"a!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~z")}),
            "a\\!\\\"\\#$%\\&'()\\*+,-./:;\\<=\\>?@\\[\\\\\\]^\\_\\`\\{\\|\\}\\~z\n");
  EXPECT_EQ(md({Para().text(U"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")}),
            "\\!\\\"\\#$%\\&'()\\*+,-./:;\\<=\\>?@\\[\\\\\\]^\\_\\`\\{\\|\\}\\~\n");
  // The same two characters do get a backslash when they open a paragraph, so the position decides
  // and not the character alone.
  EXPECT_EQ(md({Para().text(U"$"), Para().text(U"%x")}), "\\$\n\n\\%x\n");
}

// The blank line is written between paragraphs with content, not after each paragraph, so empty
// ones at either end or in a row add nothing.
TEST(MarkdownRender, ParagraphsAreSeparatedByOneBlankLineAndEmptyOnesLeaveNone) {
  EXPECT_EQ(md({Para(), Para().text(U"a"), Para(), Para(), Para().text(U"b"), Para()}), "a\n\nb\n");
  // A document with nothing but an empty paragraph gives no output, not even a line end.
  EXPECT_EQ(md({Para()}), "");
}

TEST(MarkdownRender, ACappedParagraphGoesOnInTheSameLine) {
  // The space at the end of the first part's bold moves out of the delimiters, and the bold that
  // goes on after the cut is a new span, written as a tag.
  EXPECT_EQ(md({Para().text(U"a ").text(U"b ", kBold).end(End::kCapped),
                Para().continued().text(U"c", kBold).text(U" d"), Para().text(U"e")}),
            "a **b** <b>c</b> d\n\ne\n");
  // The continuation starts inside a line: no leading-space references, no block escapes.
  EXPECT_EQ(md({Para().text(U"a").end(End::kCapped), Para().continued().text(U"  # b")}), "a  \\# b\n");
  // An empty continuation still has to end the line that the first part left open, and it does so
  // once.
  EXPECT_EQ(md({Para().text(U"a").end(End::kCapped), Para().continued()}), "a\n");
}

}  // namespace
}  // namespace samna::test
