// SPDX-License-Identifier: BSD-2-Clause
// Rulers as the text reader meets them: a line's format number selects its ruler, whose tab stops
// are announced for every such line and whose margins only when they change; ruler records
// replace the format map; margins enter the paragraph indents.
#include <gtest/gtest.h>

#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;

constexpr Variant kVariants[] = {Variant::kText, Variant::kPairs};

std::vector<RulerPair> pairsOf(const std::vector<Tab> &tabs) {
  std::vector<RulerPair> out;
  out.reserve(tabs.size());
  for (const Tab &t : tabs) out.push_back({t.code, t.column});
  return out;
}

TEST(Rulers, SelectedAndSelectedAgain) {
  const std::vector<Tab> tabs1{{'T', 20}, {'N', 40}};
  const std::vector<Tab> tabs3{{'C', 12}};
  const RulerRecord rulers = RulerRecord::identity({
      RulerEntry::margins(10, 65, pairsOf(tabs1)), RulerEntry::margins(5, 70),
      RulerEntry::margins(10, 65, pairsOf(tabs3)),  // the margins of ruler 1
  });
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart().ruler(rulers);
    addLine(records, v, writer::bytesOf("a"), {}, 1);
    addLine(records, v, writer::bytesOf("b"), {}, 1);  // the same ruler: tabs, no margins
    addLine(records, v, writer::bytesOf("c"), {}, 0);  // format 0: nothing
    addLine(records, v, writer::bytesOf("d"), {}, 3);  // another ruler, the same margins
    addLine(records, v, writer::bytesOf("e"), {0x40}, 2);
    addLine(records, v, writer::bytesOf("f\x11"), {}, 1);
    records.end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls()
                            .start()
                            .tabs(tabs1)
                            .margins(10, 65)
                            .chars("a ")
                            .tabs(tabs1)
                            .chars("b ")
                            .chars("c ")
                            .tabs(tabs3)
                            .chars("d ")
                            .tabs({})
                            .margins(5, 70)
                            .attr(2, true)
                            .chars("e ")
                            .tabs(tabs1)
                            .margins(10, 65)
                            .attr(2, false)
                            .ch('f')
                            .indents(10, 10)
                            .paragraph()  // the margin enters both indents
                            .end()
                            .str());
    Save save;
    save.lineNo = 6;
    save.curLeft = 10;
    save.curRight = 65;
    save.firstIndent = 10;
    save.leftIndent = 10;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// A ruler whose entry has no margin pairs keeps the margins of the tables, 0 and 0 after the open,
// which differ from the 0 and 75 in force.
TEST(Rulers, MarginsComparedWithThoseInForce) {
  const RulerRecord rulers = RulerRecord::identity({
      RulerEntry::margins(0, 75, {{'T', 8}}),
      RulerEntry{{{'T', 9}}, {}},
  });
  writer::Records records;
  records.bodyStart().ruler(rulers).text("a", 0, 1).text("b", 0, 2).text("c\x11", 0, 1).end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls()
                          .start()
                          .tabs({{'T', 8}})
                          .chars("a ")
                          .tabs({{'T', 9}})
                          .margins(0, 0)
                          .chars("b ")
                          .tabs({{'T', 8}})
                          .margins(0, 75)
                          .ch('c')
                          .paragraph()
                          .end()
                          .str());
}

// Format numbers that select no ruler: 0, a map entry of 0, a number past 60, a map entry past 60.
TEST(Rulers, FormatNumbersThatSelectNothing) {
  RulerRecord rulers;
  rulers.entries = {RulerEntry::margins(10, 65, {{'T', 20}})};
  rulers.formatMap[0] = 1;   // format 1: ruler 1
  rulers.formatMap[1] = 0;   // format 2: none
  rulers.formatMap[2] = 61;  // format 3: past the 60 rulers
  rulers.formatMap[59] = 1;  // format 60: ruler 1
  for (uint8_t format : {0, 2, 3, 61, 200, 255}) {
    SCOPED_TRACE(int{format});
    writer::Records records;
    records.bodyStart().ruler(rulers).text("a\x11", 0, format).text("b\x11", 0, 60).end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls()
                            .start()
                            .ch('a')
                            .paragraph()
                            .tabs({{'T', 20}})
                            .margins(10, 65)
                            .ch('b')
                            .indents(10, 10)
                            .paragraph()
                            .end()
                            .str());
  }
}

// Both kinds of tab stop, in the order of the ruler, unsorted, duplicates and column 255
// included; a code byte of 0xFF ends the list.
TEST(Rulers, TabStops) {
  struct Case {
    const char *name;
    std::vector<RulerPair> pairs;
    std::vector<Tab> announced;
  };
  const Case cases[] = {
      {"both kinds", {{'T', 20}, {'N', 40}, {0, 3}, {'n', 5}}, {{'T', 20}, {'N', 40}, {0, 3}, {'n', 5}}},
      {"unsorted and repeated", {{'T', 50}, {'T', 10}, {'T', 10}}, {{'T', 50}, {'T', 10}, {'T', 10}}},
      {"column 255 and column 0", {{'N', 255}, {'T', 0}}, {{'N', 255}, {'T', 0}}},
      {"margins among the stops", {{'T', 4}, {'L', 2}, {'N', 6}, {'R', 70}, {'T', 8}}, {{'T', 4}, {'N', 6}, {'T', 8}}},
      {"a code of 0xFF ends the list", {{'T', 4}, {0xFF, 6}, {'T', 8}}, {{'T', 4}}},
      {"no stops", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    writer::Records records;
    records.bodyStart().ruler(RulerRecord::identity({RulerEntry{c.pairs, {}}})).text("a\x11", 0, 1).end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    const std::string calls = o.text();
    const std::string expected = Calls().start().tabs(c.announced).str();
    EXPECT_EQ(calls.substr(0, expected.size()), expected);
  }
}

// A ruler holds 30 stops: a 31st is read whole and dropped, and the pair after it is read in step.
TEST(Rulers, ThirtyStopsAtMost) {
  std::vector<RulerPair> pairs;
  std::vector<Tab> first30;
  for (uint8_t i = 0; i < 31; ++i) {
    const uint8_t code = i % 3 == 0 ? 'N' : 'T';
    pairs.push_back({code, static_cast<uint8_t>(2 * i + 1)});
    if (i < 30) first30.push_back({code, static_cast<uint8_t>(2 * i + 1)});
  }
  pairs.push_back({'R', 99});
  pairs.push_back({'L', 7});
  pairs.push_back({'T', 200});  // a 32nd stop, also dropped
  writer::Records records;
  records.bodyStart().ruler(RulerRecord::identity({RulerEntry{pairs, {}}})).text("a\x11", 0, 1).end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().tabs(first30).margins(7, 99).ch('a').indents(7, 7).paragraph().end().str());
}

// Every ruler record replaces the format map whole; an entry of count 0 keeps its ruler, an entry
// without tab pairs leaves its ruler without stops.
TEST(Rulers, LaterRulerRecordReplacesTheMap) {
  RulerRecord second;
  second.formatMap[0] = 2;
  second.formatMap[1] = 1;
  second.entries = {RulerEntry::unchanged(), RulerEntry::margins(30, 50)};
  writer::Records records;
  records.bodyStart()
      .ruler(
          RulerRecord::identity({RulerEntry::margins(10, 65, {{'T', 20}}), RulerEntry::margins(20, 60, {{'T', 30}})}))
      .text("a", 0, 1)
      .text("b", 0, 2)
      .ruler(second)
      .text("c", 0, 1)
      .text("d", 0, 2)
      .text("e", 0, 3)  // no longer mapped
      .end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls()
                          .start()
                          .tabs({{'T', 20}})
                          .margins(10, 65)
                          .chars("a ")
                          .tabs({{'T', 30}})
                          .margins(20, 60)
                          .chars("b ")
                          .tabs({})
                          .margins(30, 50)
                          .chars("c ")
                          .tabs({{'T', 20}})
                          .margins(10, 65)
                          .chars("d ")
                          .chars("e ")
                          .end()
                          .str());
}

// A ruler record is parsed wherever it stands, also before the body start.
TEST(Rulers, RulerRecordBeforeTheBodyStart) {
  writer::Records records;
  records.ruler(RulerRecord::identity({RulerEntry::margins(10, 65, {{'N', 12}})}))
      .text("skipped\x11", 0, 1)
      .bodyStart()
      .text("a\x11", 0, 1)
      .end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(),
            Calls().start().tabs({{'N', 12}}).margins(10, 65).ch('a').indents(10, 10).paragraph().end().str());
}

// Leading indent codes count from the left margin in force.
TEST(Rulers, IndentsCountFromTheLeftMargin) {
  for (Variant v : kVariants) {
    SCOPED_TRACE(variantName(v));
    writer::Records records;
    records.bodyStart().ruler(RulerRecord::identity({RulerEntry::margins(10, 65)}));
    addLine(records, v,
            writer::bytesOf("\xfa\xfa"
                            "ab"),
            {}, 1);
    addLine(records, v,
            writer::bytesOf("\xaf"
                            "c\x11"),
            {}, 1);
    records.end();
    Opened o(records);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(
        o.text(),
        Calls().start().tabs({}).margins(10, 65).chars("ab ").tabs({}).ch('c').indents(11, 12).paragraph().end().str());
    Save save;
    save.lineNo = 2;
    save.curLeft = 10;
    save.curRight = 65;
    save.firstIndent = 12;
    save.leftIndent = 11;
    EXPECT_EQ(o.save(), saveText(save.at(records.size()).bytes()));
  }
}

// After a restore, margins reach the host again only when the line's ruler differs from the
// restored margins; the ruler tables are not part of a position and keep what was parsed last.
TEST(Rulers, MarginsAfterARestore) {
  RulerRecord redefine = RulerRecord::identity({RulerEntry::margins(12, 60, {{'T', 33}})});
  writer::Records records;
  records.bodyStart()
      .ruler(RulerRecord::identity({RulerEntry::margins(10, 65, {{'T', 20}})}))
      .text("a\x11", 0, 1)
      .text("b\x11", 0, 1)
      .ruler(redefine)
      .text("c\x11", 0, 1)
      .end();
  Opened o(records);
  o.answer([](int) { return 1; });
  ASSERT_EQ(o.read(), 0);  // stops after "a"
  const std::array<uint8_t, 24> afterA = o.s.record();
  EXPECT_EQ(parseSave(afterA).curLeft, 10);

  o.clear();
  ASSERT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start(0, 10, 10).tabs({{'T', 20}}).ch('b').paragraph().str());

  o.s.restore(afterA);
  o.clear();
  ASSERT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start(0, 10, 10).tabs({{'T', 20}}).ch('b').paragraph().str());
  o.clear();
  ASSERT_EQ(o.read(), 0);  // through the second ruler record
  EXPECT_EQ(o.text(),
            Calls().start(0, 10, 10).tabs({{'T', 33}}).margins(12, 60).ch('c').indents(12, 12).paragraph().str());

  // Back after "a" with the margins of the open: ruler 1 now holds what the second record gave it.
  std::array<uint8_t, 24> opened = afterA;
  opened[14] = 75;  // curRight
  opened[15] = 0;   // curLeft
  o.s.restore(opened);
  o.clear();
  ASSERT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(),
            Calls().start(0, 10, 10).tabs({{'T', 33}}).margins(12, 60).ch('b').indents(12, 12).paragraph().str());
}

}  // namespace
}  // namespace samna::test
