// SPDX-License-Identifier: BSD-2-Clause
// Salvage gaps, runs without text, as each format marks them: an empty span in HTML and in
// Markdown's inline HTML, a numbered empty bookmark in RTF, nothing in plain text. The marks
// carry no text and neither break nor make attribute spans.
#include <gtest/gtest.h>

#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

constexpr const char *kSpan = "<span class=\"samna-gap\"></span>";

std::string bookmark(int n) {
  const std::string name = "samna-gap-" + std::to_string(n);
  return "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
}

struct Case {
  const char *what;
  std::vector<Paragraph> paragraphs;
  std::string text, html, markdown, rtf;
};

std::vector<Case> cases() {
  const std::string s = kSpan;
  return {
      {"between two words",
       {Para().text(U"ab").gap().text(U"cd")},
       "abcd\n",
       "<p>ab" + s + "cd</p>\n",
       "ab" + s + "cd\n",
       "\\pard\\li0\\ri0\\fi0 ab" + bookmark(1) + "cd\\par\n"},
      {"inside one attribute's span, whatever the gap's own",
       {Para().text(U"ab", kBold).gap(kItalic).text(U"cd", kBold)},
       "abcd\n",
       "<p><b>ab" + s + "cd</b></p>\n",
       "**ab" + s + "cd**\n",
       "\\pard\\li0\\ri0\\fi0 \\b ab" + bookmark(1) + "cd\\b0 \\par\n"},
      {"with the attributes of the text after it",
       {Para().text(U"ab", kBold).gap(kBold).text(U"cd")},
       "abcd\n",
       "<p><b>ab</b>" + s + "cd</p>\n",
       "**ab**" + s + "cd\n",
       "\\pard\\li0\\ri0\\fi0 \\b ab" + bookmark(1) + "\\b0 cd\\par\n"},
      {"at both ends, numbered in document order across paragraphs",
       {Para().gap().text(U"x").gap(), Para().text(U"y").gap()},
       "x\ny\n",
       "<p>" + s + "x" + s + "</p>\n<p>y" + s + "</p>\n",
       s + "x" + s + "\n\ny" + s + "\n",
       "\\pard\\li0\\ri0\\fi0 " + bookmark(1) + "x" + bookmark(2) + "\\par\n\\pard\\li0\\ri0\\fi0 y" + bookmark(3) +
           "\\par\n"},
      {"across a cut at the length cap",
       {Para().text(U"a").gap().end(End::kCapped), Para().continued().gap().text(U"b")},
       "ab\n",
       "<p>a" + s + s + "b</p>\n",
       "a" + s + s + "b\n",
       "\\pard\\li0\\ri0\\fi0 a" + bookmark(1) + bookmark(2) + "b\\par\n"},
  };
}

TEST(GapMarks, EachFormatMarksAGapWithoutText) {
  for (const Case &c : cases()) {
    EXPECT_EQ(renderBody(Format::kText, c.paragraphs), c.text) << c.what;
    EXPECT_EQ(renderBody(Format::kHtml, c.paragraphs), c.html) << c.what;
    EXPECT_EQ(renderBody(Format::kMarkdown, c.paragraphs), c.markdown) << c.what;
    EXPECT_EQ(renderBody(Format::kRtf, c.paragraphs), c.rtf) << c.what;
  }
}

// A gap at the start of a Markdown paragraph leaves the line starting with inline HTML: what
// follows can start no block, and leading spaces after it are plain text.
TEST(GapMarks, MarkdownLineThatStartsWithAGap) {
  EXPECT_EQ(renderBody(Format::kMarkdown, {Para().gap().text(U"  x")}), std::string(kSpan) + "  x\n");
  EXPECT_EQ(renderBody(Format::kMarkdown, {Para().text(U" ").gap().text(U"x")}), "&#32;" + std::string(kSpan) + "x\n");
}

}  // namespace
}  // namespace samna::test
