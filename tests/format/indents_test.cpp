// SPDX-License-Identifier: BSD-2-Clause
// Paragraph indents derived from the counts of leading indent codes and the left margin.
#include <gtest/gtest.h>

#include <array>

#include "documents.h"

namespace samna::test {
namespace {

// Checks SetIndents, which adds two counts to the left margin in the save area, stores the sums as
// the first-line and left indents, and returns 1 when either differs from what was there. The
// table test calls it twice per row on one session, so the second call starts from the indents the
// first one stored. The other test works on a patterned save area to catch stray writes.
struct IndentCase {
  const char *name;
  uint8_t curLeft, firstBefore, leftBefore;
  uint8_t firstLineCount, lineCount;
  int32_t result;
  uint8_t firstAfter, leftAfter;
  int32_t resultAgain;  // the same call once more
};

// Sums are compared at full width but stored as bytes: 100 + 200 = 300 is stored as 44, which
// never equals 300, so the repeat call returns 1 too.
const IndentCase kIndentCases[] = {
    {"counts on a zero margin", 0, 0, 0, 2, 1, 1, 2, 1, 0},
    {"nothing to change", 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"the margin alone sets both", 10, 0, 0, 0, 0, 1, 10, 10, 0},
    {"both already in force", 10, 12, 11, 2, 1, 0, 12, 11, 0},
    {"only the first-line indent changes", 10, 0, 11, 2, 1, 1, 12, 11, 0},
    {"only the left indent changes", 10, 12, 0, 2, 1, 1, 12, 11, 0},
    {"a first-line sum past 255 keeps its low bits and changes every time", 100, 0, 0, 200, 0, 1, 44, 100, 1},
    {"a sum of exactly 255 is stable", 0, 0, 0, 255, 255, 1, 255, 255, 0},
    {"a sum of 256 against a field of 0 is a change", 156, 0, 0, 100, 100, 1, 0, 0, 1},
    {"a left sum past 255 changes every time", 255, 0, 0, 0, 1, 1, 255, 0, 1},
    {"both sums at their largest", 255, 0, 0, 255, 255, 1, 254, 254, 1},
};

TEST(SetIndents, AddsTheCountsToTheLeftMargin) {
  for (const IndentCase &c : kIndentCases) {
    SCOPED_TRACE(c.name);
    Session s({});
    SamSave &save = s.data().save;
    save.curLeft = c.curLeft;
    save.firstIndent = c.firstBefore;
    save.leftIndent = c.leftBefore;
    EXPECT_EQ(SetIndents(c.firstLineCount, c.lineCount, s.context), c.result);
    EXPECT_EQ(save.firstIndent, c.firstAfter);
    EXPECT_EQ(save.leftIndent, c.leftAfter);
    EXPECT_EQ(SetIndents(c.firstLineCount, c.lineCount, s.context), c.resultAgain);
    EXPECT_EQ(save.firstIndent, c.firstAfter);
    EXPECT_EQ(save.leftIndent, c.leftAfter);
    EXPECT_EQ(save.curLeft, c.curLeft);
    EXPECT_EQ(s.text(), "");  // the caller reports the indents
  }
}

TEST(SetIndents, WritesOnlyTheTwoIndentBytesOfTheSaveArea) {
  Session s({});
  std::array<uint8_t, 24> before{};
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(0x30 + i);
  VwSetData(before.data(), s.context);
  // Byte 15 is 0x3F, so the sums are 66 and 64 against old bytes of 65 and 66, and both indents
  // change.
  const uint8_t curLeft = before[15];
  EXPECT_EQ(SetIndents(3, 1, s.context), 1);
  std::array<uint8_t, 24> after = s.save();
  EXPECT_EQ(after[17], static_cast<uint8_t>(curLeft + 3));  // firstIndent
  EXPECT_EQ(after[18], static_cast<uint8_t>(curLeft + 1));  // leftIndent
  // Putting the two old bytes back lets one comparison cover the other 22.
  after[17] = before[17];
  after[18] = before[18];
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace samna::test
