// SPDX-License-Identifier: BSD-2-Clause
// RTF: the header, paragraph properties, attribute switches, specials and escapes, byte-exact.
#include <gtest/gtest.h>

#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

// Compares rendered RTF with literal strings. Tests of paragraph content go through renderBody,
// which cuts off the document's header and closing brace, while the header and title tests call
// render to see the whole output. expectCases renders each table row as a document of its own, so
// no attribute can leak from one row to the next.
std::string rtf(const std::vector<Paragraph> &paragraphs) { return renderBody(Format::kRtf, paragraphs); }

struct Case {
  const char *what;
  Paragraph paragraph;
  std::string expected;
};

void expectCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) EXPECT_EQ(rtf({c.paragraph}), c.expected) << c.what;
}

constexpr const char *kPard = "\\pard\\li0\\ri0\\fi0 ";

// Frames a body with the default paragraph properties and the paragraph end. The body must bring
// its own switches, including those that turn attributes off before the end.
std::string plain(const std::string &body) { return kPard + body + "\\par\n"; }

TEST(RtfRender, HeaderWithTheCodePageOfTheCharset) {
  EXPECT_EQ(render(Format::kRtf, {Para().text(U"x")}, {"t{i}", "CP437"}),
            "{\\rtf1\\ansi\\ansicpg437\\deff0{\\fonttbl{\\f0\\fmodern Monospace;}}{\\info{\\title t\\{i\\}}}"
            "\\paperw12240\\margl720\\margr720\\uc1\\f0\\fs24\n"
            "\\pard\\li0\\ri0\\fi0 x\\par\n"
            "}\n");
  // The expected strings end in the backslash of the next control word, so 437 can't match the
  // start of a longer number. Spelling varies on purpose: lower case, an IBM prefix, a missing
  // hyphen. KOI8-R expects 1252.
  const struct {
    const char *charset;
    const char *expected;
  } pages[] = {
      {"CP437", "\\ansicpg437\\"},        {"cp850", "\\ansicpg850\\"},
      {"CP1252", "\\ansicpg1252\\"},      {"ISO-8859-1", "\\ansicpg28591\\"},
      {"iso8859-15", "\\ansicpg28605\\"}, {"IBM850", "\\ansicpg850\\"},
      {"KOI8-R", "\\ansicpg1252\\"},      {"", "\\ansicpg1252\\"},
  };
  for (const auto &page : pages) {
    const std::string out = render(Format::kRtf, {}, {"t", page.charset});
    EXPECT_NE(out.find(page.expected), std::string::npos) << page.charset << ": " << out;
  }
}

TEST(RtfRender, TitleCharactersOutsideAsciiAsUnicodeControlWords) {
  // The title is UTF-8: the bytes C3 A9 are U+00E9, decimal 233. The control character 01 leaves
  // nothing behind, and the backslash is escaped.
  const std::string out = render(Format::kRtf, {}, {"\xc3\xa9\x01\\", "CP437"});
  EXPECT_NE(out.find("{\\info{\\title \\u233?\\\\}}"), std::string::npos) << out;
}

TEST(RtfRender, AttributesSwitchOnAndOff) {
  // One space ends a group of switches and belongs to the syntax, so bold " a " shows two spaces
  // after the switch. Superscript and subscript share one off switch, which must precede the new
  // one when raised text turns lowered.
  expectCases({
      {"bold", Para().text(U"a").text(U"b", kBold).text(U"c"), "\\pard\\li0\\ri0\\fi0 a\\b b\\b0 c\\par\n"},
      {"italic", Para().text(U"i", kItalic), plain("\\i i\\i0 ")},
      {"underline", Para().text(U"u", kUnderline), plain("\\ul u\\ulnone ")},
      {"superscript", Para().text(U"s", kSuper), plain("\\super s\\nosupersub ")},
      {"subscript", Para().text(U"s", kSub), plain("\\sub s\\nosupersub ")},
      {"on together, off one by one", Para().text(U"a", kBold | kUnderline).text(U"b", kUnderline),
       plain("\\b\\ul a\\b0 b\\ulnone ")},
      {"off before on", Para().text(U"a", kBold).text(U"b", kItalic), plain("\\b a\\b0\\i b\\i0 ")},
      {"raised to lowered", Para().text(U"a", kSuper).text(U"b", kSub),
       plain("\\super a\\nosupersub\\sub b\\nosupersub ")},
      {"lowered stays when bold goes", Para().text(U"a", kSub | kBold).text(U"b", kSub),
       plain("\\b\\sub a\\b0 b\\nosupersub ")},
      {"a space after a switch is text", Para().text(U" a ", kBold), plain("\\b  a \\b0 ")},
  });
}

TEST(RtfRender, SpecialsAndEscapes) {
  expectCases({
      {"tab", Para().text(U"a").tab().text(U"b"), plain("a\\tab b")},
      {"no-break space", Para().text(U"a").nbsp().text(U"b"), plain("a\\~b")},
      {"soft hyphen", Para().text(U"a").shy().text(U"b"), plain("a\\-b")},
      {"page number", Para().text(U"p").page(), plain("p{\\field{\\*\\fldinst PAGE}{\\fldrslt #}}")},
      {"syntax characters", Para().text(U"\\{}"), plain("\\\\\\{\\}")},
      {"latin", Para().text(U"\u00e9"), plain("\\u233?")},
      {"past 32767 negative", Para().text(U"\uFFFD\u8000"), plain("\\u-3?\\u-32768?")},
      {"a surrogate pair beyond the plane", Para().text(U"\U0001F600"), plain("\\u-10179?\\u-8704?")},
      {"digits after a unicode character", Para().text(U"\u00e91"), plain("\\u233?1")},
  });
}

TEST(RtfRender, ParagraphPropertiesFromTheLayout) {
  // \fi is relative to \li, so a first indent of 720 under a left indent of 1440 gives -720. The
  // right margin is a position on the line: 12240 - 2 * 720 = 10800, and 10800 - 9360 = 1440.
  expectCases({
      {"indents", Para().indents(1440, 720).text(U"x"), "\\pard\\li1440\\ri0\\fi-720 x\\par\n"},
      {"right indent against the line width", Para().margins(0, 9360).text(U"x"), "\\pard\\li0\\ri1440\\fi0 x\\par\n"},
      {"tab stops", Para().tabStop(720).tabStop(2880, true).text(U"x"),
       "\\pard\\li0\\ri0\\fi0\\tx720\\tqdec\\tx2880 x\\par\n"},
  });
}

TEST(RtfRender, AttributesNeverCarryOverAParagraphEnd) {
  EXPECT_EQ(rtf({Para().text(U"a", kBold), Para().text(U"b")}), plain("\\b a\\b0 ") + plain("b"));
  EXPECT_EQ(rtf({Para()}), plain(""));
}

TEST(RtfRender, ACappedParagraphGoesOnWithoutAParagraphEnd) {
  // Bold stays on across the cut: the first part writes neither \b0 nor \par, and the second no
  // new \pard.
  EXPECT_EQ(rtf({Para().text(U"a", kBold).end(End::kCapped), Para().continued().text(U"b", kBold).text(U"c"),
                 Para().text(U"d")}),
            plain("\\b ab\\b0 c") + plain("d"));
}

}  // namespace
}  // namespace samna::test
