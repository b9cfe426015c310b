// SPDX-License-Identifier: BSD-2-Clause
// A text line's ruler taking effect before its characters: the format number selects a ruler
// through the map, its tab stops are announced for every such line, and the margins only when
// they change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanning.h"

namespace samna::test {
namespace {

using writer::Records;
using writer::RulerEntry;

// Ruler 1: margins 10 and 65, a plain stop at 20 and an aligned one at 40. Ruler 2: the margins
// in force after the open, a stop at 8. Ruler 3 changes the right margin only, ruler 4 the left
// only. Rulers 5 to 59 have entries of count 0 and stay as the open left them, all zero.
// Ruler 60: margins 1 and 2, a stop at 255.
writer::RulerRecord documentRulers() {
  writer::RulerRecord ruler;
  ruler.entries.assign(kRulerCount, RulerEntry::unchanged());
  ruler.entries[0] = RulerEntry::margins(10, 65, {{'T', 20}, {'N', 40}});
  ruler.entries[1] = RulerEntry::margins(0, 75, {{'T', 8}});
  ruler.entries[2] = RulerEntry::margins(0, 70);
  ruler.entries[3] = RulerEntry::margins(5, 75);
  ruler.entries[59] = RulerEntry::margins(1, 2, {{'T', 255}});
  const std::pair<int, uint8_t> map[] = {{1, 1},   {2, 2},  {3, 3}, {4, 4},  {5, 0}, {6, 61},
                                         {7, 255}, {8, 60}, {9, 1}, {10, 5}, {60, 2}};
  for (const auto &[format, number] : map) ruler.formatMap[format - 1] = number;
  return ruler;
}

const std::string kTabs1 = "tabs-begin\ntab 1 0 0 2880\ntab 4 46 0 5760\ntabs-end\n";
const std::string kMargins1 = "margins 1440 9360\nindents 1440 0 1440\n";
const std::string kTabs2 = "tabs-begin\ntab 1 0 0 1152\ntabs-end\n";
const std::string kNoTabs = "tabs-begin\ntabs-end\n";
const std::string kMargins3 = "margins 0 10080\nindents 0 0 0\n";
const std::string kMargins4 = "margins 720 10800\nindents 720 0 720\n";
const std::string kBackToOpen = "margins 0 10800\nindents 0 0 0\n";
const std::string kRuler60 = "tabs-begin\ntab 1 0 0 36720\ntabs-end\nmargins 144 288\nindents 144 0 144\n";

std::string zeroRuler() {
  std::string out = "tabs-begin\n";
  for (int i = 0; i < 30; ++i) out += "tab 1 0 0 0\n";
  return out + "tabs-end\nmargins 0 0\nindents 0 0 0\n";
}

struct Line {
  int format;
  bool pairs = false;
  uint8_t attr = 0;
};

struct SelectCase {
  const char *name;
  std::vector<Line> lines;
  std::string calls;
  uint8_t curLeft, curRight;
};

std::vector<SelectCase> selectCases() {
  return {
      {"format 0 keeps the ruler in force", {{0}}, "", 0, 75},
      {"a map entry of 0 selects nothing", {{5}}, "", 0, 75},
      {"format 61", {{61}}, "", 0, 75},
      {"format 255", {{255}}, "", 0, 75},
      {"a map entry of 61", {{6}}, "", 0, 75},
      {"a map entry of 255", {{7}}, "", 0, 75},
      {"new margins: tabs, then margins and indents", {{1}}, kTabs1 + kMargins1, 10, 65},
      {"the same ruler again: tabs only", {{1}, {1}}, kTabs1 + kMargins1 + kTabs1, 10, 65},
      {"two formats of one ruler", {{1}, {9}}, kTabs1 + kMargins1 + kTabs1, 10, 65},
      {"lines without a ruler between", {{1}, {0}, {5}, {61}, {1}}, kTabs1 + kMargins1 + kTabs1, 10, 65},
      {"margins already in force: tabs only", {{2}}, kTabs2, 0, 75},
      {"only the right margin differs", {{3}}, kNoTabs + kMargins3, 0, 70},
      {"only the left margin differs", {{4}}, kNoTabs + kMargins4, 5, 75},
      {"back to the margins of the open", {{1}, {2}}, kTabs1 + kMargins1 + kTabs2 + kBackToOpen, 0, 75},
      {"a map entry of 60 selects the last ruler", {{8}}, kRuler60, 1, 2},
      {"format 60 uses the last map entry", {{60}}, kTabs2, 0, 75},
      {"a ruler no entry has written", {{10}}, zeroRuler(), 0, 0},
      {"a pairs line selects its ruler too", {{1, true}}, kTabs1 + kMargins1, 10, 65},
      {"the ruler comes before the first run's attribute",
       {{1, false, 0x40}},
       kTabs1 + kMargins1 + "attr 2 on\n",
       10,
       65},
  };
}

Records linesAfterRulers(const std::vector<Line> &lines) {
  Records records;
  records.ruler(documentRulers()).bodyStart();
  for (const Line &line : lines) {
    if (line.pairs) {
      records.pairs("x", line.attr, static_cast<uint8_t>(line.format));
    } else {
      records.line(textLine("x", static_cast<uint8_t>(line.format), line.attr));
    }
  }
  records.end();
  return records;
}

TEST(GetLineLength, SelectsTheLinesRuler) {
  for (const SelectCase &c : selectCases()) {
    SCOPED_TRACE(c.name);
    Session s(cutDocument(linesAfterRulers(c.lines)));
    openQuietly(s);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(nextLine(s).result, 0);
    EXPECT_EQ(nextLine(s).result, -1);
    EXPECT_EQ(s.text(), c.calls);
    EXPECT_EQ(s.data().save.curLeft, c.curLeft);
    EXPECT_EQ(s.data().save.curRight, c.curRight);
  }
}

// The margins are compared with those in force, whatever set them (a restored position).
TEST(GetLineLength, ComparesWithTheMarginsInForce) {
  Session s(cutDocument(linesAfterRulers({{1}, {2}})));
  openQuietly(s);
  s.data().save.curLeft = 10;
  s.data().save.curRight = 65;
  nextLine(s);
  EXPECT_EQ(s.text(), kTabs1);
  s.data().save.curLeft = 0;
  s.data().save.curRight = 74;
  s.recorder.clear();
  nextLine(s);
  EXPECT_EQ(s.text(), kTabs2 + kBackToOpen);
}

// A ruler record met after lines have been read serves the lines that follow it; a later record
// replaces the map whole.
TEST(GetLineLength, RulerRecordsServeTheLinesAfterThem) {
  writer::RulerRecord later;
  later.formatMap[1] = 1;  // format 1 now selects nothing, format 2 selects ruler 1
  later.entries = {RulerEntry::unchanged()};
  Records records;
  records.bodyStart().line(textLine("a", 1));
  records.ruler(documentRulers()).line(textLine("b", 1));
  records.ruler(later).line(textLine("c", 1)).line(textLine("d", 2)).end();
  Session s(cutDocument(records));
  openQuietly(s);
  EXPECT_EQ(walk(s), (std::vector<std::string>{"text a", "text b", "text c", "text d", "end"}));
  EXPECT_EQ(s.text(), kTabs1 + kMargins1 + kTabs1);
}

}  // namespace
}  // namespace samna::test
