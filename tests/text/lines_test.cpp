// SPDX-License-Identifier: BSD-2-Clause
// Lines and paragraphs: both line variants, paragraph ends and stops, joining spaces, the count
// that code 208 cuts, paragraph indents from leading indent codes, the paragraph flag, and lines
// longer than 200 codes.
#include <gtest/gtest.h>

#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;
using writer::bytesOf;

constexpr Variant kVariants[] = {Variant::kText, Variant::kPairs};

constexpr size_t kBodyStart = 4;  // a body-start record without payload
constexpr size_t kEnvelope = 4;   // marker, type, length
constexpr size_t kLineHead = 14;  // format, 12 bytes, has-text byte
constexpr size_t kTextHead = 18;  // and the text length and the first run

TEST(Lines, ParagraphOfTwoCharactersReadOn) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v, "AB\x11").end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("AB").paragraph().end().str());
    Save save;
    save.lineNo = 1;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// A pairs line of odd length carries a 3-byte tail, read past with the record.
TEST(Lines, PairsLineOfOddLength) {
  writer::PairsLine odd = pairsLine(bytesOf("ab"), {});
  odd.oddLength = true;
  writer::Records records;
  records.bodyStart().line(odd).pairs("c\x11").end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().chars("ab c").paragraph().end().str());
  Save save;
  save.lineNo = 2;
  EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
}

// A host that installs no SoBreak gets the whole document in one call, without breaks.
TEST(Lines, HostWithoutBreakRoutine) {
  writer::Records records;
  records.bodyStart().text("ab\x11").pairs("c\x11").text("d").end();
  Opened o(records);
  VwSetSoRtn(SO_BREAK, nullptr, o.s.context);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().chars("abcd ").str());
  Save save;
  save.lineNo = 3;
  EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
}

// The host answers the break with 1: the call returns at once, the line is not counted, and the
// stream stands just after what carried the 17.
TEST(Lines, StopAtAParagraphEnd) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v, "AB\x11").end();
    Opened o(records);
    o.answer([](int) { return 1; });
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("AB").paragraph().str());
    const size_t stop = kBodyStart + kEnvelope + (v == Variant::kText ? kTextHead + 3 : kLineHead + 6);
    EXPECT_EQ(o.save(), saveText(Save().at(stop).bytes()));

    o.clear();
    EXPECT_EQ(o.read(), 0);  // the rest of the record is dropped on the way to the end record
    EXPECT_EQ(o.text(), Calls().start().end().str());
    EXPECT_EQ(o.save(), saveText(Save().at(records.size()).bytes()));
  }
}

// A stop in the middle of a line: what follows the 17 is never delivered and the line is never
// counted; the next call finds the next record by its marker.
TEST(Lines, StopInTheMiddleOfALineDropsItsRest) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v,
            bytesOf("ab\x11"
                    "cd"),
            {0, 0, 0x40, 0x40, 0x40});
    addLine(records, v, "ef\x11").end();
    Opened o(records);
    o.answer([](int paragraph) { return paragraph == 0 ? 1 : 0; });
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("ab").attr(2, true).paragraph().str());
    // Text variant: after the run (0x40, 3) that holds the 17. Pairs: after the 17's attribute.
    const size_t stop = kBodyStart + kEnvelope + (v == Variant::kText ? kTextHead + 5 + 2 : kLineHead + 6);
    Save save;
    save.attrBits = 0x40;  // the 17 itself carries 0x40
    EXPECT_EQ(o.save(), saveText(save.at(stop).bytes()));

    o.clear();
    EXPECT_EQ(o.read(), 0);
    // "ef" switches the attribute off with its first run.
    EXPECT_EQ(o.text(), Calls().start(0x40).attr(2, false).chars("ef").paragraph().end().str());
    save = Save();
    save.lineNo = 1;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// A 0xF5 in the unread rest of an interrupted record starts a record: here the end record.
TEST(Lines, MarkerInTheUnreadRestOfAStoppedLine) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    if (v == Variant::kText) {
      writer::TextLine line = textLine(bytesOf("ab\x11"), {});
      line.tail = {0xF5, 0xFF};
      records.line(line);
    } else {
      writer::PairsLine line = pairsLine(bytesOf("ab\x11"), {});
      line.pairs.push_back({0xF5, 0xFF});
      records.line(line);
    }
    addLine(records, v, "ef\x11").end();

    Opened whole(records);  // read on: the bytes are part of the line
    EXPECT_EQ(whole.read(), 0);
    EXPECT_EQ(whole.text(), Calls().start().chars("ab").paragraph().chars("ef").paragraph().end().str());

    Opened o(records);
    o.answer([](int) { return 1; });
    EXPECT_EQ(o.read(), 0);
    o.clear();
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().end().str());
  }
}

// A line of 12 codes whose second is 208: the first, the 208, the third and the fourth are
// handled; the rest are read past with the record, their attributes never applied.
TEST(Lines, FirstCode208CutsEightCodes) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    std::vector<uint8_t> attrs(12, 0x40);
    for (int i = 0; i < 4; ++i) attrs[static_cast<size_t>(i)] = 0;
    addLine(records, v,
            bytesOf("a\xd0"
                    "bcdefghijk"),
            attrs);
    addLine(records, v, "XY\x11").end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("a bc ").chars("XY").paragraph().end().str());
    Save save;
    save.lineNo = 2;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// The count a 208 cuts depends on what came since the previous 208 of the same line.
TEST(Lines, Code208Counting) {
  struct Case {
    const char *name;
    std::string codes;
    std::string handled;  // what the host receives, joining space included
  };
  const Case cases[] = {
      // 20 codes: 208 leaves 11, a letter 10, the second 208 after it 5.
      {"208, a letter, 208",
       "\xd0"
       "a\xd0" +
           std::string(17, 'x'),
       " a xxxxx "},
      {"208 208 in a row", "\xd0\xd0" + std::string(18, 'x'), "  " + std::string(10, 'x') + " "},
      {"208, 35, 208", "\xd0#\xd0" + std::string(17, 'x'), " # " + std::string(9, 'x') + " "},
      // Each new 208 compares with the column after the last one, not with the first.
      {"208 a 208 b 208",
       "\xd0"
       "a\xd0"
       "b\xd0" +
           std::string(20, 'x'),
       " a b xxxx "},
      // A line's 208 count starts afresh on the next line.
      {"208 on two lines", "\xd0" + std::string(9, 'y'), " y "},
      // The count reaches exactly 0 at the 208: nothing after it is handled.
      {"208 with eight codes after it", "pq\xd0" + std::string(8, 'z'), "pq  "},
  };
  for (Variant v : kVariants) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(variantName(v)) + ": " + c.name);
      writer::Records records;
      records.bodyStart();
      addLine(records, v, c.codes);
      addLine(records, v,
              "\xd0"
              "a\xd0" +
                  std::string(17, 'w'));  // the second line as the first case
      records.end();
      Opened o(records);
      EXPECT_EQ(o.read(), 0);
      Calls expected;
      expected.start();
      for (char ch : c.handled) {
        if (ch == '#') {
          expected.special(8, 1);  // code 35
        } else {
          expected.ch(static_cast<uint8_t>(ch));
        }
      }
      expected.chars(" a wwwww ").end();
      EXPECT_EQ(o.text(), expected.str());
    }
  }
}

struct JoinCase {
  const char *name;
  std::vector<std::string> lines;  // the last holds the paragraph end
  Calls expected;                  // after the start announcements
};

// Joining spaces between the lines of a paragraph, and on lines that handle no character: the
// first line of a call gets none; a later one looks at the last code handled in the call.
TEST(Lines, JoiningSpaces) {
  const JoinCase cases[] = {
      {"a line ending in a letter", {"ab", "cd\x11"}, Calls().chars("ab cd").paragraph()},
      {"a line ending in 32", {"ab ", "cd\x11"}, Calls().chars("ab cd").paragraph()},
      {"a 196 anywhere in the line",
       {"a\xc4"
        "b",
        "cd\x11"},
       Calls().ch('a').special(196, 6).chars("bcd").paragraph()},
      {"a 196 on an earlier line only",
       {"a\xc4", "b", "c\x11"},
       Calls().ch('a').special(196, 6).chars("b c").paragraph()},
      {"an empty first line", {"", "cd\x11"}, Calls().chars("cd").paragraph()},
      {"an empty line after a letter", {"ab", "", "cd\x11"}, Calls().chars("ab  cd").paragraph()},
      {"an empty line after 32", {"a ", "", "cd\x11"}, Calls().chars("a cd").paragraph()},
      {"an empty line after a 196", {"a\xc4", "", "cd\x11"}, Calls().ch('a').special(196, 6).chars(" cd").paragraph()},
      {"an empty line after a paragraph end",
       {"a\x11", "", "cd\x11"},
       Calls().ch('a').paragraph().chars(" cd").paragraph()},
      {"a line whose code 17 is not the last",
       {"a\x11"
        "b",
        "cd\x11"},
       Calls().ch('a').paragraph().chars("bcd").paragraph()},
  };
  for (Variant v : kVariants) {
    for (const JoinCase &c : cases) {
      SCOPED_TRACE(std::string(variantName(v)) + ": " + c.name);
      writer::Records records;
      records.bodyStart();
      for (const std::string &line : c.lines) addLine(records, v, line);
      records.end();
      Opened o(records);
      EXPECT_EQ(o.read(), 0);
      EXPECT_EQ(o.text(), Calls().start().then(c.expected).end().str());
      Save save;
      save.lineNo = static_cast<int32_t>(c.lines.size());
      EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
    }
  }
}

// A line without characters first in a call after a stop: no joining space, although the same
// line read on within one call gets one.
TEST(Lines, EmptyFirstLineOfACallAfterAStop) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v, "a\x11");
    addLine(records, v, "");
    addLine(records, v, "cd\x11").end();
    Opened o(records);
    o.answer([](int paragraph) { return paragraph == 0 ? 1 : 0; });
    EXPECT_EQ(o.read(), 0);
    o.clear();
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("cd").paragraph().end().str());
    Save save;
    save.lineNo = 2;  // the stopped line is not counted
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// Lines that carry no character by their header: a negative text length, a pairs line of length
// 16, and a pairs line whose length is 0x8000 or more (nothing skipped, the scanner finds the
// next record by its marker).
TEST(Lines, LinesWithoutCharacters) {
  writer::TextLine negative;
  negative.textLength = -3;
  negative.runs = {{0x20, 1}};  // the first run is still applied
  writer::PairsLine noPairs;    // L = 16
  writer::PairsLine huge;
  huge.pairs.assign(16400, {'a', 0x40});  // L = 32816
  writer::Records records;
  records.bodyStart().line(negative).line(noPairs).line(huge).text("ok\x11").end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().attr(4, true).attr(4, false).chars("ok").paragraph().end().str());
  Save save;
  save.lineNo = 4;
  EXPECT_EQ(o.save(), saveText(save.at(records.size(), (records.size() + 511) / 512).bytes()));
}

// Indents come from the leading indent codes of a paragraph's first line and of the line with
// its 17, reported before the break when they change; each read call announces those in force.
TEST(Lines, IndentsFromFirstAndLastLine) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v,
            "\xfa\xfa"
            "ab");
    addLine(records, v,
            "\xaf\xaf\xaf"
            "mid");  // a middle line's leading codes count nothing
    const size_t third = records.size();
    addLine(records, v,
            "\xaf"
            "c\x11");
    addLine(records, v, "d\x11").end();
    Opened o(records);
    o.answer([](int paragraph) { return paragraph == 0 ? 1 : 0; });
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().chars("ab mid c").indents(1, 2).paragraph().str());
    Save save;
    save.lineNo = 2;
    save.firstIndent = 2;
    save.leftIndent = 1;
    const size_t stop = third + kEnvelope + (v == Variant::kText ? kTextHead + 3 : kLineHead + 6);
    EXPECT_EQ(o.save(), saveText(save.at(stop).bytes()));
    EXPECT_EQ(o.s.data().lineStartNo, 2);  // the line number of the stopped line

    o.clear();
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start(0, 1, 2).ch('d').indents(0, 0).paragraph().end().str());
    EXPECT_EQ(o.s.data().lineStartNo, 3);
    save = Save();
    save.lineNo = 3;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// Leading indent codes after a paragraph end in the middle of a line count nothing; the next
// line still counts as a first line; two paragraph ends on one line share its counts.
TEST(Lines, IndentsAroundAParagraphEndInsideALine) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v,
            "\xaf"
            "a\x11\xaf"
            "b\x11"
            "c");
    addLine(records, v,
            "\xaf"
            "d\x11");
    addLine(records, v, "e");
    addLine(records, v,
            "\xfa\xfa"
            "f\x11")
        .end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls()
                            .start()
                            .ch('a')
                            .indents(1, 1)
                            .paragraph()
                            .ch('b')
                            .paragraph()  // the same counts: no change
                            .chars("cd")
                            .paragraph()  // the line after a mid-line end is a first line
                            .chars("e f")
                            .indents(2, 0)
                            .paragraph()
                            .end()
                            .str());
    Save save;
    save.lineNo = 4;
    save.leftIndent = 2;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// The counts of leading indent codes are 8 bits: 300 of them count as 44.
TEST(Lines, LeadingIndentCountsWrapAt256) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart();
    addLine(records, v, std::string(300, '\xfa') + "a\x11").end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().ch('a').indents(44, 44).paragraph().end().str());
  }
}

// The paragraph flag of a restored save area: a line closing with bit 2 set gets no joining space
// and leaves the next line a first line; the other bits are never touched.
TEST(Lines, ParagraphFlagInForce) {
  struct Case {
    int16_t flagsIn;
    int16_t flagsOut;
    Calls expected;
  };
  const Case cases[] = {
      {0x0000, 0x0000, Calls().chars("ab ").ch('c').indents(1, 0).paragraph()},
      {0x0002, 0x0000, Calls().chars("abc").indents(1, 1).paragraph()},
      {0x7FFD, 0x7FFD, Calls().chars("ab ").ch('c').indents(1, 0).paragraph()},
      {-1, -3, Calls().chars("abc").indents(1, 1).paragraph()},
  };
  for (Variant v : kVariants) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(variantName(v)) + ", flags " + std::to_string(c.flagsIn));
      writer::Records records;
      records.bodyStart();
      addLine(records, v, "ab");
      addLine(records, v,
              "\xaf"
              "c\x11");
      addLine(records, v, "d\x11").end();
      Opened o(records);
      std::array<uint8_t, 24> start = o.s.record();
      start[12] = static_cast<uint8_t>(c.flagsIn & 0xFF);
      start[13] = static_cast<uint8_t>((c.flagsIn >> 8) & 0xFF);
      o.s.restore(start);
      EXPECT_EQ(o.read(), 0);
      EXPECT_EQ(o.text(), Calls().start().then(c.expected).ch('d').indents(0, 0).paragraph().end().str());
      Save save;
      save.savedPos = 512;
      save.lineNo = 3;
      save.flags = c.flagsOut;
      EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
    }
  }
}

// A text-variant line of more than 200 codes delivers every one of them, specials, attribute
// runs and paragraph ends included.
TEST(Lines, TextLineLongerThan200Codes) {
  for (size_t length : {201u, 250u, 1000u, 32000u}) {
    SCOPED_TRACE(length);
    Bytes codes;
    std::vector<uint8_t> attrs;
    Calls expected;
    expected.start();
    for (size_t i = 0; i < length; ++i) {
      const bool last = i + 1 == length;
      const bool bold = i >= length - 40 && i < length - 20;
      const uint8_t code = last ? 17 : i == length - 30 ? 196 : i == length - 25 ? 17 : 'a' + i % 26;
      codes.push_back(code);
      attrs.push_back(bold ? 0x40 : 0);
      if (i == length - 40) expected.attr(2, true);
      if (i == length - 20) expected.attr(2, false);
      codeOutput(expected, code, false);
    }
    writer::Records records;
    records.bodyStart().line(textLine(codes, attrs)).text("z\x11").end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), expected.chars("z").paragraph().end().str());
    Save save;
    save.lineNo = 2;
    EXPECT_EQ(o.save(), saveText(save.at(records.size(), (records.size() + 511) / 512).bytes()));
  }
}

// The longest text line, 32767 codes, makes a record length of 0x8000 or more: all its codes are
// delivered, nothing is skipped after them, and the next record follows.
TEST(Lines, LongestTextLine) {
  Bytes codes(32767, 'q');
  codes.back() = 17;
  writer::Records records;
  records.bodyStart().line(textLine(codes, {})).text("z\x11").end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().chars(std::string(32766, 'q')).paragraph().chars("z").paragraph().end().str());
  EXPECT_EQ(parseSave(o.s.save()).lineNo, 2);
}

}  // namespace
}  // namespace samna::test
