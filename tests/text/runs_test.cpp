// SPDX-License-Identifier: BSD-2-Clause
// Character attributes in documents: attribute runs of text-variant lines, attribute bytes of
// pairs, the rule that only a byte of 0 switches an attribute off, and the attribute state that
// each read call announces.
#include <gtest/gtest.h>

#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Run;

writer::TextLine runsLine(std::string_view codes, std::vector<Run> runs) {
  writer::TextLine line;
  line.codes = writer::bytesOf(codes);
  line.runs = std::move(runs);
  return line;
}

struct RunCase {
  const char *name;
  writer::TextLine line;
  Calls expected;  // between the start announcements and the next line
};

TEST(AttributeRuns, TextVariantRuns) {
  const RunCase cases[] = {
      {"runs switch on, a zero byte switches all off", runsLine("abcde", {{0x40, 2}, {0x20, 2}, {0x00, 1}}),
       Calls().attr(2, true).chars("ab").attr(4, true).chars("cd").attr(2, false).attr(4, false).chars("e ")},
      {"a byte lacking a bit leaves it on", runsLine("abcd", {{0x40, 1}, {0x20, 1}, {0x10, 1}, {0x00, 1}}),
       Calls()
           .attr(2, true)
           .ch('a')
           .attr(4, true)
           .ch('b')
           .attr(5, true)
           .ch('c')
           .attr(2, false)
           .attr(4, false)
           .attr(5, false)
           .chars("d ")},
      {"five attributes in the order 2 11 10 4 5", runsLine("ab", {{0x7C, 1}, {0x00, 1}}),
       Calls()
           .attr(2, true)
           .attr(11, true)
           .attr(10, true)
           .attr(4, true)
           .attr(5, true)
           .ch('a')
           .attr(2, false)
           .attr(11, false)
           .attr(10, false)
           .attr(4, false)
           .attr(5, false)
           .chars("b ")},
      {"a first run of length 0 covers no character", runsLine("abc", {{0x40, 0}, {0x20, 3}}),
       Calls().attr(2, true).attr(4, true).chars("abc ")},
      {"a run of length 0 inside the line holds for its rest", runsLine("abcd", {{0x40, 1}, {0x10, 0}, {0x08, 5}}),
       Calls().attr(2, true).ch('a').attr(5, true).chars("bcd ")},
      {"a byte with bit 0x01 changes nothing and silences its characters",
       runsLine("ab\x1a"
                "c",
                {{0x40, 1}, {0x41, 2}, {0x00, 1}}),
       Calls().attr(2, true).ch('a').special(1, 1).attr(2, false).chars("c ")},
      {"bits 0x80 and 0x02 carry nothing and switch nothing off",
       runsLine("abcd", {{0x40, 1}, {0x80, 1}, {0x02, 1}, {0x00, 1}}),
       Calls().attr(2, true).chars("abc").attr(2, false).chars("d ")},
      {"runs longer than the line", runsLine("ab", {{0x04, 200}, {0x08, 1}}), Calls().attr(10, true).chars("ab ")},
      // Runs that cover too few codes: the next run comes from the bytes after them, here the
      // record's tail, which the record's length counts.
      {"runs that run out",
       [] {
         writer::TextLine line = runsLine("abcd", {{0x40, 2}});
         line.tail = {0x20, 5};
         return line;
       }(),
       Calls().attr(2, true).chars("ab").attr(4, true).chars("cd ")},
  };
  for (const RunCase &c : cases) {
    SCOPED_TRACE(c.name);
    writer::Records records;
    records.bodyStart().line(c.line).text("z\x11", 0x02).end();  // 0x02 switches nothing off
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().then(c.expected).ch('z').paragraph().end().str());
  }
}

TEST(AttributeRuns, PairsCarryOneByteEach) {
  writer::PairsLine line = pairsLine(writer::bytesOf("abcdef"), {0x40, 0x60, 0x00, 0x01, 0x04, 0xFF});
  writer::Records records;
  records.bodyStart().line(line).pairs("g\x11", 0x00).end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls()
                          .start()
                          .attr(2, true)
                          .ch('a')
                          .attr(4, true)
                          .ch('b')
                          .attr(2, false)
                          .attr(4, false)
                          .ch('c')
                          .attr(10, true)
                          .ch('e')  // 'd' and 'f' are silenced by bit 0x01
                          .ch(' ')
                          .attr(10, false)
                          .ch('g')
                          .paragraph()
                          .end()
                          .str());
}

// The first run of a line without codes is still applied; a line before the body start applies
// nothing.
TEST(AttributeRuns, FirstRunOfALineWithoutCodes) {
  writer::TextLine empty;
  empty.runs = {{0x10, 0}};
  writer::Records records;
  records.text("x\x11", 0x40).bodyStart().line(empty).text("a\x11").end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().attr(5, true).attr(5, false).ch('a').paragraph().end().str());
}

// The attribute state travels in the save area: a read call after a stop, or after a restore,
// announces it, and a byte that repeats it calls nothing.
TEST(AttributeRuns, StateAcrossReadCalls) {
  writer::Records records;
  records.bodyStart().text("ab\x11", 0x48).text("c\x11", 0x48).text("d\x11", 0x00).end();
  Opened o(records);
  o.answer([](int) { return 1; });
  const std::array<uint8_t, 24> opened = o.s.record();
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().attr(2, true).attr(11, true).chars("ab").paragraph().str());
  EXPECT_EQ(parseSave(o.s.save()).attrBits, 0x48);

  o.clear();
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start(0x48).ch('c').paragraph().str());
  o.clear();
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start(0x48).attr(2, false).attr(11, false).ch('d').paragraph().str());
  EXPECT_EQ(parseSave(o.s.save()).attrBits, 0);

  // Back to the open with attributes 0x14 in force.
  std::array<uint8_t, 24> restored = opened;
  restored[16] = 0x14;
  o.s.restore(restored);
  o.clear();
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start(0x14).attr(2, true).attr(11, true).chars("ab").paragraph().str());
  EXPECT_EQ(parseSave(o.s.save()).attrBits, 0x5C);
  o.clear();
  o.read();
  o.clear();
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(
      o.text(),
      Calls().start(0x5C).attr(2, false).attr(11, false).attr(10, false).attr(5, false).ch('d').paragraph().str());
}

}  // namespace
}  // namespace samna::test
