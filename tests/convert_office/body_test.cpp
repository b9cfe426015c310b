// SPDX-License-Identifier: BSD-2-Clause
// The bodies and automatic styles the ODT and DOCX renderers write for hand-built paragraphs,
// byte for byte: every attribute, every special, spaces, layouts, escaping, empty and capped
// paragraphs, and styles shared by equal layouts and attributes.
#include <gtest/gtest.h>

#include "office_support.h"

namespace samna::test {
namespace {

using convert::End;
using convert::TabKind;

// Renders hand-built paragraphs into whole ODT and DOCX packages and compares the bodies and
// styles as exact strings. The helpers build expected markup, the table pairs each paragraph list
// with its expected strings, and the parameterized tests cut the matching stretches out of the
// rendered parts. ODT refers to formatting by numbered style, so its body and its style list must
// agree on the numbers. DOCX writes the formatting into each paragraph and run instead, so it has
// no style list to compare.
constexpr Attrs B = SAMNA_ATTR_BOLD;
constexpr Attrs I = SAMNA_ATTR_ITALIC;
constexpr Attrs U = SAMNA_ATTR_UNDERLINE;
constexpr Attrs SUP = SAMNA_ATTR_SUPERSCRIPT;
constexpr Attrs SUB = SAMNA_ATTR_SUBSCRIPT;

// ---- ODT pieces -----------------------------------------------------------------------------

std::string pStyle(int n, const std::string &properties) {
  // The number must match the one given to textP; the renderer counts layouts from 1 in order of
  // first use.
  return "<style:style style:name=\"P" + std::to_string(n) +
         "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">" + properties + "</style:style>";
}
std::string tStyle(int n, const std::string &properties) {
  // The properties follow the element name directly, so a nonempty string has to begin with a
  // space, as the constants below do.
  return "<style:style style:name=\"T" + std::to_string(n) + "\" style:family=\"text\"><style:text-properties" +
         properties + "/></style:style>";
}
std::string span(int n, const std::string &content) {
  return "<text:span text:style-name=\"T" + std::to_string(n) + "\">" + content + "</text:span>";
}
std::string textP(int n, const std::string &content) {
  // The line end is part of the expected bytes and stands outside the paragraph, so it adds no
  // text to it.
  return "<text:p text:style-name=\"P" + std::to_string(n) + "\">" + content + "</text:p>\n";
}

// The default layout still has its zero margins and indent written out.
const std::string kPlainProperties =
    R"(<style:paragraph-properties fo:margin-left="0pt" fo:margin-right="0pt" fo:text-indent="0pt"/>)";
const std::string kBold = R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold")";
const std::string kItalic =
    R"( fo:font-style="italic" style:font-style-asian="italic" style:font-style-complex="italic")";
const std::string kUnderline =
    R"( style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color")";
// The 172% scale makes up for the 58% size in width: 0.58 times 1.72 is about 1, so raised
// characters stay about as wide as normal ones.
const std::string kSuper = R"( style:text-position="super 58%" style:text-scale="172%")";
const std::string kSub = R"( style:text-position="sub 58%" style:text-scale="172%")";
const std::string kOdtPage = R"(<text:page-number text:select-page="current">#</text:page-number>)";

// ---- DOCX pieces ----------------------------------------------------------------------------

const std::string kPlainPPr = R"(<w:pPr><w:ind w:left="0" w:right="0" w:firstLine="0"/></w:pPr>)";

// WordprocessingML wants the paragraph properties ahead of the runs.
std::string wp(const std::string &pPr, const std::string &runs) { return "<w:p>" + pPr + runs + "</w:p>\n"; }
std::string wr(const std::string &rPr, const std::string &content) {
  // Without attributes the properties element is left out altogether, not written empty.
  return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + content + "</w:r>";
}
// Without xml:space a reader may drop spaces at either end of the text, such as those in "a " or "
// c".
std::string wt(const std::string &s) { return "<w:t xml:space=\"preserve\">" + s + "</w:t>"; }
std::string docxPage(const std::string &rPr) {
  // A page number is a field spread over five runs: begin, instruction, separate, the # shown
  // until the field is updated, and end. Only the run with the # carries the attributes.
  return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)"
         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
         wr(rPr, wt("#")) + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

Layout indented() {
  Layout l;
  l.leftMargin = 1440;
  l.rightMargin = 9360;
  l.leftIndent = 1728;
  l.firstIndent = 2016;
  l.tabs = {{TabKind::kLeft, 2880}, {TabKind::kDecimal, 5050}};
  return l;
}

// The first line starts left of the rest, 1440 - 2880 = -1440: ODT writes this as -72pt, DOCX as a
// positive w:hanging of 1440. The right margin of 12000 lies past the line width of 10800 and
// comes out as 0, not as a negative margin.
Layout hanging() {
  Layout l;
  l.leftIndent = 2880;
  l.firstIndent = 1440;
  l.rightMargin = 12000;
  return l;
}

// The tab at 5050 becomes 252.5pt, so fractions of a point must survive. A left tab is written
// without a type, a decimal one as a char tab aligned on the full stop.
const std::string kIndentedProperties =
    R"(<style:paragraph-properties fo:margin-left="86.4pt" fo:margin-right="72pt" fo:text-indent="14.4pt">)"
    R"(<style:tab-stops><style:tab-stop style:position="144pt"/>)"
    R"(<style:tab-stop style:position="252.5pt" style:type="char" style:char="."/></style:tab-stops>)"
    R"(</style:paragraph-properties>)";
// DOCX takes the same twentieths of a point, so the tab positions appear unconverted and only the
// right and first-line values are computed.
const std::string kIndentedPPr =
    R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="2880"/><w:tab w:val="decimal" w:pos="5050"/></w:tabs>)"
    R"(<w:ind w:left="1728" w:right="1440" w:firstLine="288"/></w:pPr>)";

// One row of the table. The expected ODT styles list the paragraph styles first and then the text
// styles, each kind in order of first use.
struct Case {
  const char *name;
  std::vector<Paragraph> paragraphs;
  std::string odtBody;
  std::string odtStyles;
  std::string docxBody;
};

// ODT readers collapse repeated spaces and drop those opening a paragraph, so spaces at the start,
// at the end, beside a tab or beyond the first of a run become text:s elements: two spaces
// together give one with a count of 2. A single space between characters stays plain, even at the
// edge of a span. DOCX keeps spaces as they are. Equal attributes reuse a style, so bold,
// bold-italic-underline, bold and raised give T1, T2, T1, T3. A capped paragraph stays open for
// the next one, and the end of the document closes it.
std::vector<Case> cases() {
  return {
      {"plain",
       {paragraph({text(U"Hello world")})},
       textP(1, "Hello world"),
       pStyle(1, kPlainProperties),
       wp(kPlainPPr, wr("", wt("Hello world")))},
      {"every attribute",
       {paragraph({text(U"a"), text(U"b", B), text(U"i", I), text(U"u", U), text(U"2", SUP), text(U"3", SUB)})},
       textP(1, "a" + span(1, "b") + span(2, "i") + span(3, "u") + span(4, "2") + span(5, "3")),
       pStyle(1, kPlainProperties) + tStyle(1, kBold) + tStyle(2, kItalic) + tStyle(3, kUnderline) + tStyle(4, kSuper) +
           tStyle(5, kSub),
       wp(kPlainPPr, wr("", wt("a")) + wr("<w:b/>", wt("b")) + wr("<w:i/>", wt("i")) +
                         wr(R"(<w:u w:val="single"/>)", wt("u")) +
                         wr(R"(<w:w w:val="172"/><w:vertAlign w:val="superscript"/>)", wt("2")) +
                         wr(R"(<w:w w:val="172"/><w:vertAlign w:val="subscript"/>)", wt("3")))},
      {"combined attributes, a style used again, raised and lowered shown raised",
       {paragraph({text(U"x", B), text(U"y", B | I | U), text(U"z", B), text(U"w", SUP | SUB)})},
       textP(1, span(1, "x") + span(2, "y") + span(1, "z") + span(3, "w")),
       pStyle(1, kPlainProperties) + tStyle(1, kBold) + tStyle(2, kBold + kItalic + kUnderline) + tStyle(3, kSuper),
       wp(kPlainPPr, wr("<w:b/>", wt("x")) + wr(R"(<w:b/><w:i/><w:u w:val="single"/>)", wt("y")) +
                         wr("<w:b/>", wt("z")) +
                         wr(R"(<w:w w:val="172"/><w:vertAlign w:val="superscript"/>)", wt("w")))},
      {"specials",
       {paragraph(
           {text(U"a"), tab(), text(U"b"), noBreakSpace(), text(U"c"), softHyphen(), text(U"d "), pageNumber()})},
       textP(1, "a<text:tab/>b\u00A0c\u00ADd " + kOdtPage),
       pStyle(1, kPlainProperties),
       wp(kPlainPPr, wr("", wt("a") + "<w:tab/>" + wt("b") + wt("\u00A0") + wt("c") + "<w:softHyphen/>" + wt("d ")) +
                         docxPage(""))},
      {"specials inside an attribute run",
       {paragraph({text(U"a", B), tab(B), text(U"b", B), pageNumber(B), softHyphen(I)})},
       textP(1, span(1, "a<text:tab/>b" + kOdtPage) + span(2, "\u00AD")),
       pStyle(1, kPlainProperties) + tStyle(1, kBold) + tStyle(2, kItalic),
       wp(kPlainPPr,
          wr("<w:b/>", wt("a") + "<w:tab/>" + wt("b")) + docxPage("<w:b/>") + wr("<w:i/>", "<w:softHyphen/>"))},
      {"spaces at the start, in runs, beside a tab and at the end",
       {paragraph({text(U" lead, two  spaces, tab "), tab(), text(U" after, end ")})},
       textP(1, "<text:s/>lead, two<text:s text:c=\"2\"/>spaces, tab<text:s/><text:tab/><text:s/>after, end<text:s/>"),
       pStyle(1, kPlainProperties),
       wp(kPlainPPr, wr("", wt(" lead, two  spaces, tab ") + "<w:tab/>" + wt(" after, end ")))},
      {"a space between spans stays a space",
       {paragraph({text(U"a "), text(U"b", B), text(U" c")})},
       textP(1, "a " + span(1, "b") + " c"),
       pStyle(1, kPlainProperties) + tStyle(1, kBold),
       wp(kPlainPPr, wr("", wt("a ")) + wr("<w:b/>", wt("b")) + wr("", wt(" c")))},
      {"indents, right margin and tab stops",
       {paragraph({text(U"x")}, indented())},
       textP(1, "x"),
       pStyle(1, kIndentedProperties),
       wp(kIndentedPPr, wr("", wt("x")))},
      {"tab stops sorted, a repeated position kept once",
       {paragraph({text(U"x")},
                  [] {
                    Layout l;
                    // Out of order on purpose, with 0 and 2880 given twice. The output is 0, 1440,
                    // 2880, and at 2880 the decimal tab stays because it is listed before the left
                    // one.
                    l.tabs = {{TabKind::kDecimal, 2880},
                              {TabKind::kLeft, 0},
                              {TabKind::kLeft, 2880},
                              {TabKind::kLeft, 0},
                              {TabKind::kLeft, 1440}};
                    return l;
                  }())},
       textP(1, "x"),
       pStyle(1, R"(<style:paragraph-properties fo:margin-left="0pt" fo:margin-right="0pt" fo:text-indent="0pt">)"
                 R"(<style:tab-stops><style:tab-stop style:position="0pt"/><style:tab-stop style:position="72pt"/>)"
                 R"(<style:tab-stop style:position="144pt" style:type="char" style:char="."/></style:tab-stops>)"
                 R"(</style:paragraph-properties>)"),
       wp(R"(<w:pPr><w:tabs><w:tab w:val="left" w:pos="0"/><w:tab w:val="left" w:pos="1440"/>)"
          R"(<w:tab w:val="decimal" w:pos="2880"/></w:tabs><w:ind w:left="0" w:right="0" w:firstLine="0"/></w:pPr>)",
          wr("", wt("x")))},
      {"hanging first line, right margin past the line width",
       {paragraph({text(U"x")}, hanging())},
       textP(1, "x"),
       pStyle(1,
              R"(<style:paragraph-properties fo:margin-left="144pt" fo:margin-right="0pt" fo:text-indent="-72pt"/>)"),
       wp(R"(<w:pPr><w:ind w:left="2880" w:right="0" w:hanging="1440"/></w:pPr>)", wr("", wt("x")))},
      {"equal layouts share a style",
       {paragraph({text(U"1")}), paragraph({text(U"2")}, indented()), paragraph({text(U"3")}),
        paragraph({text(U"4")}, hanging()), paragraph({text(U"5")}, indented())},
       textP(1, "1") + textP(2, "2") + textP(1, "3") + textP(3, "4") + textP(2, "5"),
       pStyle(1, kPlainProperties) + pStyle(2, kIndentedProperties) +
           pStyle(
               3,
               R"(<style:paragraph-properties fo:margin-left="144pt" fo:margin-right="0pt" fo:text-indent="-72pt"/>)"),
       wp(kPlainPPr, wr("", wt("1"))) + wp(kIndentedPPr, wr("", wt("2"))) + wp(kPlainPPr, wr("", wt("3"))) +
           wp(R"(<w:pPr><w:ind w:left="2880" w:right="0" w:hanging="1440"/></w:pPr>)", wr("", wt("4"))) +
           wp(kIndentedPPr, wr("", wt("5")))},
      {"markup characters escaped, controls and non-characters dropped",
       {paragraph({text(U"<a href=\"x\">&amp;</a> 'q' \U0001F600"), text(U"a\u0001b\u0085c\td\u007Fe\uFFFEf")})},
       textP(1, "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt; 'q' \U0001F600abcdef"),
       pStyle(1, kPlainProperties),
       wp(kPlainPPr, wr("", wt("&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt; 'q' \U0001F600") + wt("abcdef")))},
      {"empty paragraph", {paragraph({})}, textP(1, ""), pStyle(1, kPlainProperties), wp(kPlainPPr, "")},
      {"a paragraph cut at the cap goes on in the same one",
       {paragraph({text(U"first ", B)}, {}, End::kCapped), paragraph({text(U"second")})},
       textP(1, span(1, "first<text:s/>") + "second"),
       pStyle(1, kPlainProperties) + tStyle(1, kBold),
       wp(kPlainPPr, wr("<w:b/>", wt("first ")) + wr("", wt("second")))},
      {"a cut paragraph the document ends in is closed",
       {paragraph({text(U"cut")}, {}, End::kCapped)},
       textP(1, "cut"),
       pStyle(1, kPlainProperties),
       wp(kPlainPPr, wr("", wt("cut")))},
  };
}

// Carries one table row into both tests below, so each paragraph list is checked in both formats.
class Bodies : public testing::TestWithParam<Case> {};

TEST_P(Bodies, OdtBodyAndStyles) {
  // Body and styles are cut from the same rendering, so the style numbers in one can be held
  // against the definitions in the other.
  const std::string content = partOf(renderPackage(Office::kOdt, GetParam().paragraphs), "content.xml");
  EXPECT_EQ(between(content, "<office:text>", "</office:text>"), GetParam().odtBody);
  EXPECT_EQ(between(content, "<office:automatic-styles>", "</office:automatic-styles>"), GetParam().odtStyles);
}

TEST_P(Bodies, DocxBody) {
  const std::string document = partOf(renderPackage(Office::kDocx, GetParam().paragraphs), "word/document.xml");
  // The section properties follow the last paragraph, so stopping at them keeps the page setup out
  // of the comparison.
  EXPECT_EQ(between(document, "<w:body>", "<w:sectPr>"), GetParam().docxBody);
}

// Tests are named by row index because gtest allows no spaces or commas in parameter names; the
// row called "plain" is 0.
INSTANTIATE_TEST_SUITE_P(Paragraphs, Bodies, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &info) { return std::to_string(info.index); });

// No paragraphs is not the same as one empty paragraph: the table expects the latter to give a
// paragraph element and the style P1, while here neither may appear.
TEST(Bodies, NoParagraphsGiveAnEmptyBody) {
  const std::string content = partOf(renderPackage(Office::kOdt, {}), "content.xml");
  EXPECT_EQ(between(content, "<office:text>", "</office:text>"), "");
  EXPECT_EQ(between(content, "<office:automatic-styles>", "</office:automatic-styles>"), "");
  const std::string document = partOf(renderPackage(Office::kDocx, {}), "word/document.xml");
  EXPECT_EQ(between(document, "<w:body>", "<w:sectPr>"), "");
}

}  // namespace
}  // namespace samna::test
