// SPDX-License-Identifier: BSD-2-Clause
// Attribute bytes switching character attributes, and the report of the whole attribute state.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "documents.h"

namespace samna::test {
namespace {

// Feeds attribute bytes to SetAttributes and reads the outcome from two places, the text of the
// recorded output calls and the attribute bits kept in the session's save data. Five bits matter,
// 0x40, 0x20, 0x10, 0x08 and 0x04, together 0x7C. They accumulate over nonzero bytes, and a zero
// byte clears them; a byte with bit 0x01 or an end of data changes nothing. CheckAttributes reads
// the same bits but only reports them.
struct ApplyCase {
  const char *name;
  uint8_t bitsBefore;
  // Wider than a byte so that -1, the end of data, stays distinct from 0xFF, which is ignored
  // because of its bit 0x01.
  std::vector<int16_t> bytes;  // applied one after another
  const char *calls;
  uint8_t bitsAfter;
};

// A table laid out by hand, a case to a line or two.
// clang-format off
const ApplyCase kApplyCases[] = {
    {"one bit switches on", 0x00, {0x40}, "attr 2 on\n", 0x40},
    {"0x20 is code 4", 0x00, {0x20}, "attr 4 on\n", 0x20},
    {"0x10 is code 5", 0x00, {0x10}, "attr 5 on\n", 0x10},
    {"0x08 is code 11", 0x00, {0x08}, "attr 11 on\n", 0x08},
    {"0x04 is code 10", 0x00, {0x04}, "attr 10 on\n", 0x04},
    {"a byte lacking a bit leaves it on, a zero byte switches all off", 0x00, {0x40, 0x20, 0x00},
     "attr 2 on\nattr 4 on\nattr 2 off\nattr 4 off\n", 0x00},
    {"all five on, in the order 2 11 10 4 5", 0x00, {0x7C},
     "attr 2 on\nattr 11 on\nattr 10 on\nattr 4 on\nattr 5 on\n", 0x7C},
    {"all five off, in the same order", 0x7C, {0x00},
     "attr 2 off\nattr 11 off\nattr 10 off\nattr 4 off\nattr 5 off\n", 0x00},
    {"carrier bits 0x80 and 0x02 come along", 0x00, {0xFE},
     "attr 2 on\nattr 11 on\nattr 10 on\nattr 4 on\nattr 5 on\n", 0x7C},
    {"only the bit that is off calls", 0x40, {0x48}, "attr 11 on\n", 0x48},
    {"bits already on call nothing", 0x48, {0x48}, "", 0x48},
    {"nonzero bytes keep every attribute they lack", 0x7C, {0x40, 0x04, 0x10, 0x80}, "", 0x7C},
    {"a nonzero byte without attribute bits switches nothing off", 0x7C, {0x80}, "", 0x7C},
    {"0x02 alone switches nothing off", 0x7C, {0x02}, "", 0x7C},
    {"0x80 alone switches nothing on", 0x00, {0x80}, "", 0x00},
    {"0x02 alone switches nothing on", 0x00, {0x02}, "", 0x00},
    {"bit 0x01 makes the byte ignored", 0x00, {0x41}, "", 0x00},
    {"bit 0x01 keeps attributes on", 0x7C, {0x01}, "", 0x7C},
    {"0xFF has bit 0x01", 0x00, {0xFF}, "", 0x00},
    {"end of data changes nothing", 0x7C, {-1}, "", 0x7C},
    {"end of data switches nothing on", 0x00, {-1}, "", 0x00},
    {"the zero byte switches off in the order of application", 0x10, {0x04, 0x00},
     "attr 10 on\nattr 10 off\nattr 5 off\n", 0x00},
};
// clang-format on

TEST(SetAttributes, CallsForEachChangeInOrder) {
  for (const ApplyCase &c : kApplyCases) {
    SCOPED_TRACE(c.name);
    Session s({});
    // Setting the bits directly makes no output call, so the text holds only what the bytes under
    // test cause.
    s.data().save.attrBits = c.bitsBefore;
    // In the last case 0x04 joins 0x10 to give 0x14 and calls only for code 10; the zero byte then
    // switches off 10 before 5, though 5 was on first.
    for (int16_t byte : c.bytes) EXPECT_EQ(SetAttributes(byte, s.context), 0);
    EXPECT_EQ(s.text(), c.calls);
    EXPECT_EQ(s.data().save.attrBits, c.bitsAfter);
  }
}

TEST(SetAttributes, TouchesNoOtherSaveField) {
  Session s({});
  std::array<uint8_t, 24> before{};
  // Distinct nonzero values, 0x81 to 0x98, make a cleared or swapped byte visible. attrBits has to
  // start at 0 instead, as its 0x91 would count code 5 as already on.
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(0x81 + i);
  before[16] = 0;  // attrBits
  VwSetData(before.data(), s.context);
  SetAttributes(0x7C, s.context);
  std::array<uint8_t, 24> after = s.save();
  EXPECT_EQ(after[16], 0x7C);
  // The one byte meant to change is set back, so comparing the whole arrays checks the other 23.
  after[16] = 0;
  EXPECT_EQ(after, before);
}

struct ReportCase {
  uint8_t bits;
  const char *calls;
};

// The order here is 2, 4, 5, 11, 10, unlike the 2, 11, 10, 4, 5 of SetAttributes. 0x83 holds none
// of the five bits, so all are reported off.
const ReportCase kReportCases[] = {
    {0x00, "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"},
    {0x48, "attr 2 on\nattr 4 off\nattr 5 off\nattr 11 on\nattr 10 off\n"},
    {0x7C, "attr 2 on\nattr 4 on\nattr 5 on\nattr 11 on\nattr 10 on\n"},
    {0x20, "attr 2 off\nattr 4 on\nattr 5 off\nattr 11 off\nattr 10 off\n"},
    {0x10, "attr 2 off\nattr 4 off\nattr 5 on\nattr 11 off\nattr 10 off\n"},
    {0x04, "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 on\n"},
    {0x83, "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"},
};

TEST(CheckAttributes, ReportsAllFiveInCodeOrderAndKeepsTheBits) {
  for (const ReportCase &c : kReportCases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    Session s({});
    s.data().save.attrBits = c.bits;
    EXPECT_EQ(CheckAttributes(s.context), 0);
    EXPECT_EQ(s.text(), c.calls);
    EXPECT_EQ(s.data().save.attrBits, c.bits);
  }
}

TEST(CheckAttributes, MatchesWhatSetAttributesLastTold) {
  Session s({});
  SetAttributes(0x40, s.context);
  SetAttributes(0x0C, s.context);
  // Clearing drops the calls made while building up 0x4C, so the text is the report alone.
  s.recorder.clear();
  CheckAttributes(s.context);
  EXPECT_EQ(s.text(), "attr 2 on\nattr 4 off\nattr 5 off\nattr 11 on\nattr 10 on\n");
}

}  // namespace
}  // namespace samna::test
