// SPDX-License-Identifier: BSD-2-Clause
#include "fixtures.h"

namespace samna::test {
namespace {

using convert::End;

// The runs are split so that spans nest, cross, touch punctuation, start or end in a space, and
// begin in the middle of a word. In the last paragraph bold goes on from "a" to "b", while italic
// stops after "a" and must open again for "c".
Fixture attributes() {
  return {"attributes",
          {
              Para().text(U"A ").text(U"bold", kBold).text(U" word, an ").text(U"italic", kItalic).text(U" one."),
              Para()
                  .text(U"Some ")
                  .text(U"underlined", kUnderline)
                  .text(U" text, x")
                  .text(U"2", kSuper)
                  .text(U" and H")
                  .text(U"2", kSub)
                  .text(U"O."),
              Para()
                  .text(U"Both ")
                  .text(U"at once", kBold | kItalic)
                  .text(U" and ")
                  .text(U"bold ", kBold)
                  .text(U"with italic", kBold | kItalic)
                  .text(U" inside", kBold)
                  .text(U"."),
              Para()
                  .text(U"Crossing ")
                  .text(U"bold ", kBold)
                  .text(U"then both", kBold | kItalic)
                  .text(U" then italic", kItalic)
                  .text(U" end."),
              Para().text(U"Spaces").text(U" around bold ", kBold).text(U"move out."),
              Para()
                  .text(U"(")
                  .text(U"bracketed", kBold)
                  .text(U"), \"")
                  .text(U"quoted", kItalic)
                  .text(U"\" and in")
                  .text(U"side", kBold)
                  .text(U"words."),
              Para()
                  .text(U"Underlined and bold ")
                  .text(U"together", kUnderline | kBold)
                  .text(U", then ")
                  .text(U"italic underlined", kItalic | kUnderline)
                  .text(U"."),
              Para()
                  .text(U"All five: ")
                  .text(U"a", kBold | kItalic | kUnderline)
                  .text(U"b", kSuper | kBold)
                  .text(U"c", kSub | kItalic)
                  .text(U" done."),
          }};
}

// The second tab stop of the first paragraph is a decimal one, so "12.50" is placed by its point.
// Gaps stand at the start, in the middle and at the end of paragraphs, and one falls inside a bold
// word. The last paragraph has a gap before its "#", so the character is not the first thing on
// its Markdown line.
Fixture specials() {
  return {"specials",
          {
              Para().tabStop(1440).tabStop(2880, true).text(U"Name").tab().text(U"Ann").tab().text(U"12.50"),
              Para().tab().text(U"Leading tab."),
              Para().text(U"    Four leading spaces, not code."),
              Para().text(U"No").nbsp().text(U"break and soft").shy().text(U"hyphen."),
              Para().text(U"Page ").page().text(U" of the letter, and a ").page(kBold).text(U" in bold."),
              Para().text(U"Tab").tab(kBold).text(U"in bold", kBold).text(U" and a bold space").nbsp(kBold),
              Para()
                  .text(U"Salvage joined")
                  .gap()
                  .text(U" this text, ")
                  .text(U"in", kBold)
                  .gap(kBold)
                  .text(U"side bold", kBold)
                  .text(U" too.")
                  .gap(),
              Para().gap().text(U"# not a heading after a gap"),
          }};
}

// Each paragraph is a document line of its own, so a marker at its start is where Markdown would
// look for a block. The row of ASCII punctuation comes twice, once between letters and once alone,
// because a renderer may escape the same character differently at the start of a line and inside a
// word.
Fixture escaping() {
  return {"escaping",
          {
              Para().text(U"# not a heading"),
              Para().text(U"> not a quote"),
              Para().text(U"- not a list"),
              Para().text(U"+ not a list"),
              Para().text(U"* not a list"),
              Para().text(U"1. not a list"),
              Para().text(U"2) not a list"),
              Para().text(U"---"),
              Para().text(U"```"),
              Para().text(U"~~~"),
              Para().text(U"<div>not html</div>"),
              Para().text(U"[not](a link) and ![not](an image)"),
              Para().text(U"*not emphasis* and _not either_ and `not code`"),
              Para().text(U"&amp; &copy; &#65; stay as written"),
              Para().text(U"back\\slash {braces} <angle> \"quotes\" 'apostrophes' pipe|tilde~"),
              Para().text(U"inside!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~words"),
              Para().text(U"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"),
              Para().text(U"=== and ==="),
          }};
}

// Lengths are in twips, 1440 to the inch. The second argument of indents is the first line's own
// position, not an offset from the left indent: 1440 with 720 hangs the first line half an inch to
// the left. The right margin is also a position, measured from the left edge. One empty paragraph
// and then two in a row are there because formats treat them differently: HTML keeps them as
// lines, Markdown leaves them out.
Fixture layout() {
  return {"layout",
          {
              Para().text(U"Flush left."),
              Para().indents(720, 720).text(U"Indented half an inch."),
              Para().indents(1440, 720).text(U"A hanging indent: the first line starts left of the rest of the "
                                             U"paragraph, which runs on long enough to wrap onto a second line."),
              Para().margins(720, 9360).indents(720, 1440).text(U"Margins on both sides and a first-line indent."),
              Para(),
              Para().text(U"After an empty paragraph."),
              Para(),
              Para(),
              Para().text(U"After two."),
          }};
}

// The samples range from accented letters through Greek and box drawing to characters past U+FFFF,
// which need four bytes in UTF-8 and a surrogate pair in UTF-16. The last paragraph changes from
// bold to italic between two letters of one word.
Fixture characters() {
  return {"characters",
          {
              Para().text(U"Caf\u00e9, na\u00efve, \u00c5ngstr\u00f6m, \u00df, \u00bd, \u00b0C, \u00a3, \u20ac."),
              Para().text(U"\u03b1\u03b2\u03b3 \u2500\u2502\u250c\u2510 \u2591\u2592\u2593 \u221a\u2248\u2264\u2265"),
              Para().text(U"Beyond the plane: \U0001D11E and \U0001F600."),
              Para().text(U"\u00e9", kBold).text(U"t\u00e9", kItalic).text(U" \u00bfs\u00ed?"),
          }};
}

// The second entry is the rest of the first, so the two must stay next to each other and in this
// order. The bold run lies across the cut, which makes a renderer deal with a span that is open
// when the part ends. The third entry starts a paragraph of its own.
Fixture capped() {
  return {"capped",
          {
              Para().text(U"A long paragraph cut ").text(U"in the middle ", kBold).end(End::kCapped),
              Para().continued().text(U"of its bold", kBold).text(U" text goes on."),
              Para().text(U"The next paragraph."),
          }};
}

// Words, punctuation and spaces under attributes that change at random points, from a fixed
// seed: a reader must find exactly the emphasis that was written, wherever it falls.
Fixture mixed() {
  constexpr std::u32string_view kPieces[] = {U"word", U"x", U" ", U"  ",     U"(",  U")", U".", U",", U"\"",     U"'",
                                             U"-",    U"*", U"_", U"\u00e9", U"1.", U"#", U"<", U"&", U"\u2500", U"!"};
  // Plain text is listed twice, so it is drawn for two of the eight slots. Subscript is not among
  // the choices.
  constexpr Attrs kChoices[] = {0, 0, kBold, kItalic, kBold | kItalic, kUnderline, kBold | kUnderline, kSuper};
  uint32_t state = 20261223;
  // A linear congruential generator whose unsigned product wraps at 32 bits by definition, so the
  // sequence is the same on each platform. The low eight bits are shifted out because they repeat
  // after short periods. The result lies in 0 to n - 1, and n must not be zero. The first call,
  // next(10), gives 7, so the first paragraph gets eight runs.
  const auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  Fixture f{"mixed", {}};
  // Each draw moves the one shared state on, so adding, removing or reordering a draw, or changing
  // the length of either table, changes the text that follows it.
  for (int paragraph = 0; paragraph < 80; ++paragraph) {
    Para p;
    const uint32_t runs = 1 + next(10);
    for (uint32_t r = 0; r < runs; ++r) {
      // Drawn before the kind of run is chosen, so that specials carry attributes as well as text
      // does.
      const Attrs attrs = kChoices[next(std::size(kChoices))];
      // About one run in eight is a special instead of text, and the continue below keeps it from
      // getting text too.
      if (next(8) == 0) {
        const uint32_t which = next(4);
        if (which == 0) p.tab(attrs);
        else if (which == 1) p.nbsp(attrs);
        else if (which == 2) p.shy(attrs);
        else p.page(attrs);
        continue;
      }
      std::u32string text;
      // One to three pieces make a run. It can be nothing but spaces, or begin or end with them,
      // which tests how emphasis is fitted around blanks.
      for (uint32_t k = 1 + next(3); k > 0; --k) text += kPieces[next(std::size(kPieces))];
      p.text(text, attrs);
    }
    f.paragraphs.push_back(p);
  }
  return f;
}

}  // namespace

// The documents are built anew on each call, and the generator's state is local to its builder, so
// repeated calls return equal content.
std::vector<Fixture> fixtures() {
  return {attributes(), specials(), escaping(), layout(), characters(), capped(), mixed()};
}

}  // namespace samna::test
