// SPDX-License-Identifier: BSD-2-Clause
// A ruler's tab stops announced to the host: the list framed by SoTabsBegin and SoTabsEnd, the
// two kinds of stop, and the SoTabStop record byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "scanning.h"

namespace samna::test {
namespace {

// Every row holds a stop of its own, so that announcing the wrong row shows.
void fillRows(SamData &d) {
  std::memset(d.rulerTabs, 0xFF, sizeof d.rulerTabs);
  for (int r = 0; r < kRulerCount; ++r) {
    d.rulerTabs[r][0] = 'T';
    d.rulerTabs[r][1] = static_cast<uint8_t>(200 + r % 50);
  }
}

void setRow(SamData &d, int r, const Bytes &row) {
  ASSERT_LE(row.size(), size_t{kRulerTabBytes});
  std::memcpy(d.rulerTabs[r], row.data(), row.size());
}

Bytes filled(size_t n, Bytes pair) {
  Bytes out;
  while (out.size() < n) out.insert(out.end(), pair.begin(), pair.end());
  out.resize(n);
  return out;
}

std::string repeatedTab(int n, const std::string &line) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

struct TabCase {
  const char *name;
  Bytes row;  // written over the start of the row, which otherwise holds a plain stop and 0xFF
  const char *calls;
};

const std::string kZeroRow = "tabs-begin\n" + repeatedTab(30, "tab 1 0 0 0\n") + "tabs-end\n";
const std::string kFullAligned = "tabs-begin\n" + repeatedTab(30, "tab 4 46 0 1008\n") + "tabs-end\n";
const std::string kFullPlain = "tabs-begin\n" + repeatedTab(30, "tab 1 0 0 14400\n") + "tabs-end\n";

const TabCase kTabCases[] = {
    {"a plain and an aligned stop",
     {'T', 20, 'N', 40, 0xFF},
     "tabs-begin\ntab 1 0 0 2880\ntab 4 46 0 5760\ntabs-end\n"},
    {"no stops", {0xFF}, "tabs-begin\ntabs-end\n"},
    {"a row nothing has written is 30 stops at 0", Bytes(kRulerTabBytes, 0), kZeroRow.c_str()},
    {"column 255", {'T', 255, 0xFF}, "tabs-begin\ntab 1 0 0 36720\ntabs-end\n"},
    {"a column of 0xFF does not end the list",
     {'N', 0xFF, 'T', 1, 0xFF},
     "tabs-begin\ntab 4 46 0 36720\ntab 1 0 0 144\ntabs-end\n"},
    {"a code of 0xFF ends the list", {'T', 5, 0xFF, 6, 'T', 7}, "tabs-begin\ntab 1 0 0 720\ntabs-end\n"},
    {"in row order, unsorted, duplicates kept",
     {'T', 40, 'T', 10, 'N', 10, 'T', 10, 0xFF},
     "tabs-begin\ntab 1 0 0 5760\ntab 1 0 0 1440\ntab 4 46 0 1440\ntab 1 0 0 1440\ntabs-end\n"},
    {"only N is aligned",
     {'n', 1, 'L', 2, 'R', 3, 0, 4, '.', 5, 0xFE, 6, 0xFF},
     "tabs-begin\ntab 1 0 0 144\ntab 1 0 0 288\ntab 1 0 0 432\ntab 1 0 0 576\ntab 1 0 0 720\ntab 1 0 0 864\n"
     "tabs-end\n"},
    {"a column byte of N is a column", {'T', 'N', 0xFF}, "tabs-begin\ntab 1 0 0 11232\ntabs-end\n"},
    {"30 stops and the closing 0xFF", filled(60, {'T', 100}), kFullPlain.c_str()},
    // Byte 60 is never taken as a code: at most 30 stops, whatever the row holds.
    {"a row without 0xFF still gives 30 stops", filled(kRulerTabBytes, {'N', 7}), kFullAligned.c_str()},
};

TEST(PutTabstops, AnnouncesTheRowInOrder) {
  for (const int r : {0, 31, 59}) {
    for (const TabCase &c : kTabCases) {
      SCOPED_TRACE(std::string(c.name) + ", ruler index " + std::to_string(r));
      Session s({});
      fillRows(s.data());
      setRow(s.data(), r, c.row);
      EXPECT_EQ(PutTabstops(static_cast<int16_t>(r), s.context), 0);
      EXPECT_EQ(s.text(), c.calls);
    }
  }
}

// Margins of the ruler are the scanner's to announce; the data area stays as it was.
TEST(PutTabstops, AnnouncesTabsAloneAndChangesNothing) {
  Session s({});
  fillRows(s.data());
  setRow(s.data(), 3, {'T', 1, 0xFF});
  std::memset(s.data().rulerLeft, 9, sizeof s.data().rulerLeft);
  std::memset(s.data().rulerRight, 70, sizeof s.data().rulerRight);
  std::memset(s.data().rulerMap, 5, sizeof s.data().rulerMap);
  std::vector<uint8_t> before(sizeof(SamData));
  std::memcpy(before.data(), &s.data(), before.size());
  PutTabstops(3, s.context);
  EXPECT_EQ(s.text(), "tabs-begin\ntab 1 0 0 144\ntabs-end\n");
  EXPECT_EQ(std::memcmp(before.data(), &s.data(), before.size()), 0);
}

TEST(PutTabstops, IgnoresARulerIndexOutsideTheTables) {
  const int16_t outside[] = {-1, -32768, 60, 61, 255, 32767};
  for (const int16_t r : outside) {
    SCOPED_TRACE(r);
    Session s({});
    fillRows(s.data());
    EXPECT_EQ(PutTabstops(r, s.context), 0);
    EXPECT_EQ(s.text(), "");
  }
}

// A host whose tab routines keep the bytes of every SoTabStop they are given.
struct TabBytes {
  std::vector<std::string> calls;
  std::vector<std::array<uint8_t, sizeof(SoTabStop)>> stops;

  static TabBytes &of(VwUser user1, VwUser user2) {
    EXPECT_EQ(user2, kCheck);
    return *reinterpret_cast<TabBytes *>(user1);
  }
  static int32_t begin(VwUser u1, VwUser u2) {
    of(u1, u2).calls.emplace_back("begin");
    return 0;
  }
  static int32_t end(VwUser u1, VwUser u2) {
    of(u1, u2).calls.emplace_back("end");
    return 0;
  }
  static int32_t tab(const SoTabStop *stop, VwUser u1, VwUser u2) {
    TabBytes &t = of(u1, u2);
    t.calls.emplace_back("tab");
    std::array<uint8_t, sizeof(SoTabStop)> bytes{};
    std::memcpy(bytes.data(), stop, sizeof bytes);
    t.stops.push_back(bytes);
    return 0;
  }
  void install(SamProc *context) {
    VwSetUser(reinterpret_cast<VwUser>(this), kCheck, context);
    VwSetSoRtn(SO_TABS_BEGIN, reinterpret_cast<VwRoutine>(&begin), context);
    VwSetSoRtn(SO_TABS_END, reinterpret_cast<VwRoutine>(&end), context);
    VwSetSoRtn(SO_TAB, reinterpret_cast<VwRoutine>(&tab), context);
  }
  static constexpr VwUser kCheck = 0x7AB5;
};

// The record in the host's byte order: type, alignChar, leader, two bytes of 0, position.
std::array<uint8_t, 12> stopBytes(uint16_t type, uint16_t alignChar, uint32_t position) {
  std::array<uint8_t, 12> bytes{};
  std::memcpy(&bytes[0], &type, 2);
  std::memcpy(&bytes[2], &alignChar, 2);
  std::memcpy(&bytes[8], &position, 4);
  return bytes;
}

// Leaves stack memory nonzero, where the next call is likely to build its records.
[[gnu::noinline]] void dirtyStack() {
  volatile uint8_t junk[4096];
  for (volatile uint8_t &byte : junk) byte = 0xA5;
}

TEST(PutTabstops, WritesEveryByteOfTheTabStopRecord) {
  Session s({});
  TabBytes host;
  host.install(s.context);
  setRow(s.data(), 7, {'N', 40, 'T', 255, 0, 0, 'N', 0xFF, 0xFF});
  dirtyStack();
  PutTabstops(7, s.context);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"begin", "tab", "tab", "tab", "tab", "end"}));
  ASSERT_EQ(host.stops.size(), 4u);
  EXPECT_EQ(host.stops[0], stopBytes(4, 46, 5760));
  EXPECT_EQ(host.stops[1], stopBytes(1, 0, 36720));
  EXPECT_EQ(host.stops[2], stopBytes(1, 0, 0));
  EXPECT_EQ(host.stops[3], stopBytes(4, 46, 36720));
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(host.stops[0], (std::array<uint8_t, 12>{4, 0, 46, 0, 0, 0, 0, 0, 0x80, 0x16, 0, 0}));
  }
}

}  // namespace
}  // namespace samna::test
