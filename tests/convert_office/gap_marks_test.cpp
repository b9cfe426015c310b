// SPDX-License-Identifier: BSD-2-Clause
// Salvage gaps in the office formats: an empty bookmark in the OpenDocument body (the package's
// and the flat document's alike) and between the runs of a WordprocessingML paragraph, numbered
// from 1 in document order, the number stopping at its limit.
#include <gtest/gtest.h>

#include "office_support.h"

namespace samna::test {
namespace {

// Renders paragraphs with gaps as ODT, flat ODT and DOCX and compares the bodies exactly, which
// fixes each bookmark's place, its number and its effect on the text beside it. The helpers write
// the expected markup, while odtBody and docxBody render and cut out the actual body. Both ODT
// forms are held to one expected string.
constexpr Attrs B = SAMNA_ATTR_BOLD;
constexpr Attrs I = SAMNA_ATTR_ITALIC;

std::string odtMark(const std::string &n) { return "<text:bookmark text:name=\"samna-gap-" + n + "\"/>"; }
std::string docxMark(const std::string &n) {
  // The shared id pairs the start with the end, and nothing stands between them, so the bookmark
  // covers no text.
  return "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"samna_gap_" + n + "\"/><w:bookmarkEnd w:id=\"" + n + "\"/>";
}
// P1 here and T1 below can be fixed, since the cases use one layout and no text attribute but
// bold.
std::string textP(const std::string &content) { return "<text:p text:style-name=\"P1\">" + content + "</text:p>\n"; }
std::string span(const std::string &content) { return "<text:span text:style-name=\"T1\">" + content + "</text:span>"; }
std::string wp(const std::string &runs) {
  return "<w:p><w:pPr><w:ind w:left=\"0\" w:right=\"0\" w:firstLine=\"0\"/></w:pPr>" + runs + "</w:p>\n";
}
std::string wr(const std::string &text, bool bold = false) {
  return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r>";
}

std::string odtBody(Office format, const std::vector<Paragraph> &paragraphs,
                    const convert::RenderOptions &options = {}) {
  const std::string out = renderPackage(format, paragraphs, "test", options);
  // The flat document is itself the XML, so there is no part to take out of a package.
  return between(format == Office::kFodt ? out : partOf(out, "content.xml"), "<office:text>", "</office:text>");
}
std::string docxBody(const std::vector<Paragraph> &paragraphs, const convert::RenderOptions &options = {}) {
  return between(partOf(renderPackage(Office::kDocx, paragraphs, "test", options), "word/document.xml"), "<w:body>",
                 "<w:sectPr>");
}

struct Case {
  const char *what;
  std::vector<Paragraph> paragraphs;
  std::string odt, docx;
};

TEST(OfficeGapMarks, AnEmptyBookmarkWhereTheGapIs) {
  // The italic on the gap between bold texts creates no style and leaves the ODT span whole, while
  // DOCX has to split the run around the bookmark. Numbering runs on across paragraphs: 1 in the
  // first, then 2 and 3 in the second.
  const std::vector<Case> cases = {
      {"between two words",
       {paragraph({text(U"ab"), gap(), text(U"cd")})},
       textP("ab" + odtMark("1") + "cd"),
       wp(wr("ab") + docxMark("1") + wr("cd"))},
      {"inside a span, whatever its own attributes",
       {paragraph({text(U"ab", B), gap(I), text(U"cd", B)})},
       textP(span("ab" + odtMark("1") + "cd")),
       wp(wr("ab", true) + docxMark("1") + wr("cd", true))},
      {"a space after it is kept as an element",
       {paragraph({text(U"a"), gap(), text(U" b")})},
       textP("a" + odtMark("1") + "<text:s/>b"),
       wp(wr("a") + docxMark("1") + wr(" b"))},
      {"numbered in document order",
       {paragraph({gap(), text(U"x")}), paragraph({text(U"y"), gap(), gap()})},
       textP(odtMark("1") + "x") + textP("y" + odtMark("2") + odtMark("3")),
       wp(docxMark("1") + wr("x")) + wp(wr("y") + docxMark("2") + docxMark("3"))},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(odtBody(Office::kOdt, c.paragraphs), c.odt) << c.what;
    EXPECT_EQ(odtBody(Office::kFodt, c.paragraphs), c.odt) << c.what;
    EXPECT_EQ(docxBody(c.paragraphs), c.docx) << c.what;
  }
}

TEST(OfficeGapMarks, TheNumberStopsAtItsLimit) {
  convert::RenderOptions options;
  // Leaves a single number before the limit, 2^64 - 1. The first gap takes it and the second
  // repeats it, where wrapping round would have given 0.
  options.counterHeadroom = 1;
  const std::vector<Paragraph> paragraphs = {paragraph({gap(), gap(), text(U"x")})};
  const std::string last = "18446744073709551615";
  EXPECT_EQ(odtBody(Office::kOdt, paragraphs, options), textP(odtMark(last) + odtMark(last) + "x"));
  EXPECT_EQ(docxBody(paragraphs, options), wp(docxMark(last) + docxMark(last) + wr("x")));
}

}  // namespace
}  // namespace samna::test
