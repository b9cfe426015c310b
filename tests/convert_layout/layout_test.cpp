// SPDX-License-Identifier: BSD-2-Clause
// The layout renderer on paragraphs built by hand, byte-exact: line breaks, indents, tab stops,
// specials, character widths, terminal attributes, and layouts a damaged document may ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "render/layout_width.h"
#include "render/renderer.h"
#include "render_support.h"

namespace samna::test {
namespace {

using convert::End;

// Margins, indents and tab stops are given to the builder in twips, so the tests state them in
// columns and convert here. Negative columns are allowed and give positions left of the edge.
constexpr int32_t col(int32_t n) { return n * convert::kTwipsPerColumn; }

// `user` must be the `std::string` whose address went to the sink together with this function,
// since the cast back is unchecked. The size is passed on explicitly, so a zero byte in the output
// is kept rather than ending the text.
int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// Builds a new sink and renderer for each call, so nothing carries over between calls, while the
// paragraphs of one call share a renderer and can continue each other. A width of 0 selects the
// 75-column line.
std::string layOut(const std::vector<Paragraph> &paragraphs, uint32_t width = 0, int layout = SAMNA_LAYOUT_PLAIN) {
  std::string out;
  convert::Sink sink(appendTo, &out);
  convert::RenderOptions options;
  options.width = width;
  options.layout = layout;
  const std::unique_ptr<convert::Renderer> renderer = convert::makeTextRenderer(sink, options);
  renderer->begin({"doc", "CP437"});
  for (const Paragraph &p : paragraphs) renderer->paragraph(p);
  renderer->end();
  // The flush has to come before `out` is returned, so that output still held by the sink is not
  // missing from the comparison.
  sink.flush();
  return out;
}

// A paragraph between two margins, in columns; its lines start at the left one.
Para between(int32_t left, int32_t right) {
  Para p;
  p.margins(col(left), col(right)).indents(col(left), col(left));
  return p;
}

// `expected` is a borrowed pointer. A case built with `c_str()` on a temporary string works
// because that temporary lives until the whole `expectCases(...)` statement ends.
struct Case {
  const char *what;
  Paragraph paragraph;
  uint32_t width;
  const char *expected;
};

// Renders each paragraph alone in the plain layout. EXPECT rather than ASSERT lets the remaining
// cases run after a mismatch, and `what` tells which one failed.
void expectCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) EXPECT_EQ(layOut({c.paragraph}, c.width), c.expected) << c.what;
}

TEST(LayoutLines, WordsFillTheLineAndBreakAtSpaces) {
  const std::string full = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcde";
  // Seven words of nine letters with a space after each make 70 columns, and the last five letters
  // make 75. The first case below tests the exact edge of the line, so it means nothing if this
  // length is off.
  ASSERT_EQ(full.size(), 75u);
  // Widening char by char is correct because the text is pure ASCII.
  const std::u32string full32(full.begin(), full.end());
  expectCases({
      {"the 75-column line holds 75 characters", Para().text(full32 + U" next"), 0, (full + "\nnext\n").c_str()},
      {"a word that fits exactly stays", Para().text(U"aaaa bbbb cccc ddddd e"), 20, "aaaa bbbb cccc ddddd\ne\n"},
      {"spaces at a break vanish", Para().text(U"aaaa" + std::u32string(30, U' ') + U"bbbb"), 20, "aaaa\nbbbb\n"},
      {"spaces inside a line stay", Para().text(U"a   b"), 20, "a   b\n"},
      {"spaces that begin the paragraph stay", Para().text(U"   aaaa bbbb cccc dddd"), 20, "   aaaa bbbb cccc\ndddd\n"},
      {"no trailing spaces", Para().text(U"aaaa   "), 20, "aaaa\n"},
      {"a word longer than the line starts a line and is cut at its end",
       Para().text(U"ab " + std::u32string(45, U'x') + U" cd"), 20,
       "ab\nxxxxxxxxxxxxxxxxxxxx\nxxxxxxxxxxxxxxxxxxxx\nxxxxx cd\n"},
      {"an empty paragraph is an empty line", Para(), 20, "\n"},
  });
}

TEST(LayoutLines, BreaksInsideWords) {
  // The lengths sit on the edge of 20 columns. Fourteen letters, a space and "inde-" make exactly
  // 20, so the second soft hyphen is used. With fifteen letters the same break would need 21, so
  // the line falls back to the first one, "in-", at 19. Likewise "and/" would end at column 20,
  // which shows that the slash is refused as a break and not merely out of room.
  expectCases({
      {"after a hyphen", Para().text(U"aaaaaaaaaaaaaa well-known"), 20, "aaaaaaaaaaaaaa well-\nknown\n"},
      {"after a hyphen before digits", Para().text(U"aaaaaaaaaaaaaaa 12-345"), 20, "aaaaaaaaaaaaaaa 12-\n345\n"},
      {"after a question mark", Para().text(U"aaaaaaaaaaaaaaa why?not"), 20, "aaaaaaaaaaaaaaa why?\nnot\n"},
      {"not after a slash", Para().text(U"aaaaaaaaaaaaaaa and/or"), 20, "aaaaaaaaaaaaaaa\nand/or\n"},
      {"not before a percent sign", Para().text(U"aaaaaaaaaaaaaaa 1234%"), 20, "aaaaaaaaaaaaaaa\n1234%\n"},
      {"a soft hyphen shows where the line breaks at it",
       Para().text(U"aaaaaaaaaaaaaa in").shy().text(U"de").shy().text(U"fat"), 20, "aaaaaaaaaaaaaa inde-\nfat\n"},
      {"a soft hyphen whose '-' would pass the line is no place to break",
       Para().text(U"aaaaaaaaaaaaaaa in").shy().text(U"de").shy().text(U"fat"), 20, "aaaaaaaaaaaaaaa in-\ndefat\n"},
      {"a soft hyphen where no line breaks shows nothing", Para().text(U"in").shy().text(U"de"), 20, "inde\n"},
      {"no-break spaces hold words together", Para().text(U"aaaaaaaaaaaaaaa 14").nbsp().text(U"March"), 20,
       "aaaaaaaaaaaaaaa\n14\u00A0March\n"},
  });
}

TEST(LayoutLines, MarginsAndIndents) {
  Para first = between(10, 30);
  // The second argument is the indent of the first line and the first argument that of the lines
  // after it. The first line therefore has 18 columns, from 12 to 30: three words take 14, and a
  // fourth would need 19.
  first.indents(col(10), col(12));
  // The right margin at 65 is 10 columns short of the 75-column line. On a line of 40 the text
  // must end by column 30, so six words (29 columns) fit and the seventh (34) wraps.
  Para narrow = between(0, 65);  // a right indent of 10 columns on whatever line there is
  expectCases({
      {"lines between the margins", between(10, 30).text(U"aaaa bbbb cccc dddd eeee"), 0,
       "          aaaa bbbb cccc dddd\n          eeee\n"},
      {"the first line at its own indent", first.text(U"aaaa bbbb cccc dddd eeee"), 0,
       "            aaaa bbbb cccc\n          dddd eeee\n"},
      {"the right indent within a narrower line", narrow.text(U"aaaa bbbb cccc dddd eeee ffff gggg"), 40,
       "aaaa bbbb cccc dddd eeee ffff\ngggg\n"},
  });
}

TEST(LayoutTabs, StopsOfBothKinds) {
  Para left = Para().tabStop(col(10)).tabStop(col(30));
  // The flag `true` makes the stop at column 30 a decimal one: "12.5" starts at 28 so that its
  // point lands on 30, and "total", having no point, starts at 25 and ends just before 30.
  Para decimal = Para().tabStop(col(10)).tabStop(col(30), true);
  // The builder calls change the paragraph they are called on, so the cases work on copies,
  // `Para(left)` and `Para(decimal)`, to keep text from one case out of the next. In the case with
  // no room, the text before the tab already reaches column 28 while "123" would have to start at
  // 27, so the tab adds no space.
  expectCases({
      {"to the next left stop", Para(left).text(U"a").tab().text(U"b").tab().text(U"c"), 0,
       "a         b                   c\n"},
      {"on the point of a decimal stop", Para(decimal).text(U"a").tab().text(U"b").tab().text(U"12.5"), 0,
       "a         b                 12.5\n"},
      {"a decimal stop without a point ends the text there",
       Para(decimal).text(U"a").tab().text(U"b").tab().text(U"total"), 0, "a         b              total\n"},
      {"a decimal stop with no room left puts the text where the tab is",
       Para(decimal).text(U"abcdefghijklmnopqrstuvwxyz12").tab().text(U"123.5"), 0,
       "abcdefghijklmnopqrstuvwxyz12123.5\n"},
      {"past the last stop to the next multiple of five",
       Para(left).text(U"abcdefghijklmnopqrstuvwxyzabcd").tab().text(U"x"), 0,
       "abcdefghijklmnopqrstuvwxyzabcd     x\n"},
      {"text that ends on a stop goes on to the next one", Para().tabStop(col(10)).text(U"abcdefghij").tab().text(U"x"),
       0, "abcdefghij     x\n"},
      {"a stop past the right indent counts only as the first stop",
       Para().tabStop(col(10)).tabStop(col(50)).text(U"abcdefghijklmnopqrstuvwxyz").tab().text(U"x"), 40,
       "abcdefghijklmnopqrstuvwxyz    x\n"},
      {"no stops: multiples of five from the left edge",
       between(10, 75).text(U"No stops:").tab().text(U"a").tab().text(U"bb"), 0, "          No stops: a    bb\n"},
  });
}

TEST(LayoutTabs, TabsAtTheEndOfALine) {
  // A tab is measured again when it moves to another line. In the first case it would lead from
  // column 17 to 20, the end of the line, leaving no room for "x"; on the next line it leads to
  // the stop at 10. In the third case the word would end at 24 even on the new line, so the tab
  // stays there alone and the word moves down once more.
  expectCases({
      {"a tab goes to the next line with the word it leads",
       Para().tabStop(col(10)).text(U"abcdefghijklmnopq").tab().text(U"x"), 20, "abcdefghijklmnopq\n          x\n"},
      {"a tab that passes the line goes to a line of its own", Para().text(U"abcdefghijklmnopq").tab(), 18,
       "abcdefghijklmnopq\n\n"},
      {"a tab that begins a line keeps it when the word after it does not fit",
       Para().tabStop(col(10)).text(U"ab").tab().text(U"abcdefghijklmn"), 20, "ab\n\nabcdefghijklmn\n"},
      {"a first stop past the right indent: the tab alone on a line",
       Para().tabStop(col(50)).text(U"abc").tab().text(U"x"), 40, "abc\n\nx\n"},
      {"tabs on later lines go by that line's columns",
       Para().tabStop(col(10)).text(U"aaaa bbbb cccc dddd eeee").tab().text(U"x"), 20,
       "aaaa bbbb cccc dddd\neeee      x\n"},
  });
}

TEST(LayoutCharacters, SpecialsAndWidths) {
  Para gap = Para().text(U"a");
  // The empty text adds a run of its own between "a" and "b", a placeholder that is turned into
  // the gap below.
  gap.text(U"");
  Paragraph withGap = gap.text(U"b");
  // Index 1 is the empty run, so the order of the `text` calls above matters.
  withGap.runs[1].special = convert::Special::kGap;
  // Widths are counted in columns, not characters: five wide characters fill a line of 10, and
  // "cafe" with its combining mark still takes four. For control characters just the control code
  // is dropped; the printable rest of a sequence, such as "[31m", stays as ordinary text.
  expectCases({
      {"the page number as #", Para().text(U"Page ").page().text(U" of"), 0, "Page # of\n"},
      {"a gap shows nothing", withGap, 0, "ab\n"},
      {"wide characters take two columns and break between them", Para().text(U"日本語の文章です"), 10,
       "日本語の文\n章です\n"},
      {"a combining mark takes no column", Para().text(U"cafe\u0301 cafe\u0301 x"), 10, "cafe\u0301 cafe\u0301\nx\n"},
      {"a cut keeps a mark with its letter", Para().text(U"abce\u0301fg"), 4, "abce\u0301\nfg\n"},
      {"control characters never reach the output", Para().text(U"a\u001B[31mb\u009B2Jc\u007F\u0007d"), 0,
       "a[31mb2Jcd\n"},
  });
}

TEST(LayoutCharacters, ColumnWidths) {
  const struct {
    char32_t c;
    int width;
  } cases[] = {
      {U'a', 1},          {U'\u00E9', 1},     {U'\u2500', 1}, {U'\u0301', 0}, {U'\u200B', 0},
      {U'\u1160', 0},     {U'\U000E0001', 0}, {U'\u4E00', 2}, {U'\uAC00', 2}, {U'\uFF21', 2},
      {U'\U0001F600', 2}, {U'\U00020000', 2}, {U'\uFF61', 1}, {U'\u00AD', 1},
  };
  // The cast makes a failure print the code point as a hexadecimal number, as C++20 streams do not
  // accept a `char32_t`.
  for (const auto &c : cases) EXPECT_EQ(convert::columnWidth(c.c), c.width) << std::hex << static_cast<uint32_t>(c.c);
}

TEST(LayoutTerminal, AttributesAsEscapes) {
  const Paragraph p = Para()
                          .text(U"plain ")
                          .text(U"bold", kBold)
                          .text(U" ")
                          .text(U"it", kItalic)
                          .text(U" ")
                          .text(U"u l", kUnderline)
                          .text(U" H")
                          .text(U"2", kSub)
                          .text(U"O x")
                          .text(U"2", kSuper | kSub)
                          .text(U" ")
                          .text(U"all", kBold | kItalic | kUnderline);
  // Every opening escape starts with 0, which resets earlier attributes before setting its own.
  // Subscript and superscript both become attribute 2, and a run with both flags gets it once.
  EXPECT_EQ(layOut({p}, 0, SAMNA_LAYOUT_TERMINAL),
            "plain \x1B[0;1mbold\x1B[0m \x1B[0;3mit\x1B[0m \x1B[0;4mu l\x1B[0m H\x1B[0;2m2\x1B[0mO x\x1B[0;2m2\x1B[0m "
            "\x1B[0;1;3;4mall\x1B[0m\n");
  EXPECT_EQ(layOut({p}, 0, SAMNA_LAYOUT_PLAIN), "plain bold it u l H2O x2 all\n");
  // Each line switches its attributes on and off again; indents and the spaces at a break carry
  // none.
  EXPECT_EQ(layOut({between(2, 75).text(U"aaaa bbbb ", kBold).text(U"cccc")}, 12, SAMNA_LAYOUT_TERMINAL),
            "  \x1B[0;1maaaa bbbb\x1B[0m\n  cccc\n");
  // One underlined run spread over two lines yields two on/off pairs, with the reset placed before
  // the line break.
  EXPECT_EQ(layOut({Para().text(U"aaaa bbbb cccc", kUnderline)}, 10, SAMNA_LAYOUT_TERMINAL),
            "\x1B[0;4maaaa bbbb\x1B[0m\n\x1B[0;4mcccc\x1B[0m\n");
}

// Every escape in terminal output is one of the layout's own: ESC [ 0 ; ... m.
bool onlyOwnEscapes(const std::string &out) {
  for (size_t i = 0; i < out.size(); ++i) {
    // Without the unsigned cast, bytes of UTF-8 text above 0x7F could be negative where `char` is
    // signed, and would then count as control characters below.
    const auto byte = static_cast<unsigned char>(out[i]);
    // Line feed has to be let through before the test for bytes under 0x20, which would reject it.
    if (byte == '\n') continue;
    if (byte == 0x1B) {
      // `compare` shortens its range at the end of the string, so a cut-off escape is unequal and
      // fails without reading past the end. Requiring the 0 also rejects a sequence like ESC [31m.
      if (out.compare(i, 3, "\x1B[0") != 0) return false;
      size_t j = i + 3;
      while (j < out.size() && (out[j] == ';' || (out[j] >= '0' && out[j] <= '9'))) ++j;
      // The end is tested before `out[j]` is looked at, because the scan may have run through the
      // whole string.
      if (j == out.size() || out[j] != 'm') return false;
      // Continues from the closing 'm', which the loop's own increment then steps over.
      i = j;
    } else if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

TEST(LayoutTerminal, NoControlCharacterOfTheDocumentReachesTheTerminal) {
  std::u32string every;
  // The range covers the control codes below 0x20, printable ASCII, DEL and the second control
  // block from 0x80 to 0x9F.
  for (char32_t c = 0; c < 0xA0; ++c) every += c;
  const std::string out = layOut({Para().text(every, kBold).text(every)}, 20, SAMNA_LAYOUT_TERMINAL);
  EXPECT_TRUE(onlyOwnEscapes(out)) << out;
  // '~' is the last printable character before DEL. Finding it shows that text was really written,
  // as an empty output would pass the escape check too.
  EXPECT_NE(out.find('~'), std::string::npos);
}

TEST(LayoutPieces, AParagraphCutAtTheCapGoesOnInTheNextPiece) {
  const std::string whole = layOut({Para().text(U"aaaa bbbb cccc dd").tabStop(col(5))}, 8);
  EXPECT_EQ(whole, "aaaa\nbbbb\ncccc dd\n");
  // The cut falls inside "bbbb". "aaaa bb" is 7 columns and would fit the line of 8, but the
  // joined word needs 9, so the renderer must not settle the line until the next piece has
  // arrived.
  EXPECT_EQ(layOut({Para().text(U"aaaa bb").tabStop(col(5)).end(End::kCapped),
                    Para().text(U"bb cccc dd").tabStop(col(5)).continued()},
                   8),
            whole);
  // The space that ends a capped piece is kept, unlike one that ends a paragraph, and the third
  // paragraph, not marked as continued, starts its own line.
  EXPECT_EQ(layOut({Para().text(U"aaaa ").end(End::kCapped), Para().text(U"bbbb").continued(), Para().text(U"c")}, 0),
            "aaaa bbbb\nc\n");
}

// Whatever a damaged ruler says, every character comes out once, in order, on bounded lines.
TEST(LayoutHostile, GeometryThatLeavesNoRoom) {
  Para margins;
  // The left margin lies to the right of the right one, so the space between them is negative.
  margins.margins(col(60), col(20)).indents(col(60), col(70));
  Para huge;
  // The largest values make any unguarded addition overflow, and the second stop lies left of the
  // edge.
  huge.margins(INT32_MAX, INT32_MAX).indents(INT32_MAX, INT32_MAX).tabStop(INT32_MAX).tabStop(-col(5), true);
  Para negative;
  negative.margins(-col(10), -col(10)).indents(INT32_MIN, INT32_MIN).tabStop(INT32_MIN);
  for (const Para &ruler : {margins, huge, negative}) {
    for (uint32_t width : {0u, 1u, 7u, UINT32_MAX}) {
      // A fresh copy for each width, since `text` and `tab` would otherwise pile up in the ruler.
      Para p = ruler;
      const std::string out = layOut({p.text(U"abc def").tab().text(U"ghi").shy().text(U"jk")}, width);
      std::string letters;
      size_t longest = 0, line = 0;
      for (char c : out) {
        // Counts bytes since the last line break, which equal columns here because the text is
        // ASCII.
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
        // Keeping just the letters leaves out indents, line breaks and a hyphen shown at the soft
        // hyphen, all of which vary with the width.
        if (c >= 'a' && c <= 'z') letters += c;
      }
      EXPECT_EQ(letters, "abcdefghijk") << width << "\n" << out;
      // The limit holds for the width of UINT32_MAX as well, so neither a huge width nor a huge
      // indent may turn into an equally long line.
      EXPECT_LE(longest, 8192u) << width;
    }
  }
}

}  // namespace
}  // namespace samna::test
