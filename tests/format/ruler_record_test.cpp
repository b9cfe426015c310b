// SPDX-License-Identifier: BSD-2-Clause
// Ruler record payloads parsed into the ruler tables: the format map, the entries counted by
// their word counts, margins and tab pairs, and what is left for the scanner to skip.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "scanning.h"

namespace samna::test {
namespace {

using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;

RulerEntry counted(int16_t count, std::vector<RulerPair> pairs = {}) { return {std::move(pairs), count}; }
RulerEntry pairsOf(std::vector<RulerPair> pairs) { return {std::move(pairs), std::nullopt}; }

// A payload whose map gives format f ruler f, for every entry.
Bytes payload(std::vector<RulerEntry> entries) {
  return writer::rulerPayload(RulerRecord::identity(std::move(entries)));
}

constexpr size_t kFormatMapSize = kRulerCount;

Bytes join(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the tables hold before the payload is parsed, so that a ruler left alone shows.
uint8_t leftBefore(int r) { return static_cast<uint8_t>(100 + r); }
uint8_t rightBefore(int r) { return static_cast<uint8_t>(180 + r); }
constexpr uint8_t kRowBefore = 0x33;
constexpr uint8_t kMapBefore = 0x77;

void fillTables(SamData &d) {
  std::memset(d.rulerMap, kMapBefore, sizeof d.rulerMap);
  std::memset(d.rulerTabs, kRowBefore, sizeof d.rulerTabs);
  for (int r = 0; r < kRulerCount; ++r) {
    d.rulerLeft[r] = leftBefore(r);
    d.rulerRight[r] = rightBefore(r);
  }
}

// A ruler the payload rewrites: the new margins where the entry has them, and the new tab row
// (the stored pairs, then 0xFF up to and including byte 60).
struct Change {
  int ruler;
  std::optional<uint8_t> left;
  std::optional<uint8_t> right;
  std::optional<Bytes> tabs;
};

std::vector<Change> clearedFrom(int first, std::vector<Change> changes = {}) {
  for (int r = first; r < kRulerCount; ++r) changes.push_back({r, {}, {}, Bytes{}});
  return changes;
}

struct FormatCase {
  const char *name;
  Bytes stream;                    // from the first payload byte to the end of data
  int16_t length;                  // the value at recLength on entry
  int16_t lengthAfter;             // and on return
  std::optional<size_t> consumed;  // bytes read; none: up to the end of data
  std::vector<Change> changes;     // every other ruler keeps what it had
};

Bytes tabRow(const std::vector<RulerPair> &pairs) {
  Bytes row;
  for (const RulerPair &p : pairs) {
    row.push_back(p.code);
    row.push_back(p.value);
  }
  return row;
}

std::vector<RulerPair> thirtyOneTabs() {
  std::vector<RulerPair> pairs;
  for (uint8_t i = 0; i < 31; ++i) {
    pairs.push_back({static_cast<uint8_t>('a' + i % 20), static_cast<uint8_t>(i + 1)});
  }
  return pairs;
}

std::vector<RulerPair> thirtyOneTabsThenRight() {
  std::vector<RulerPair> pairs = thirtyOneTabs();
  pairs.push_back({'R', 33});
  return pairs;
}

std::vector<RulerPair> repeated(size_t n, RulerPair pair) { return std::vector<RulerPair>(n, pair); }

std::vector<RulerEntry> sixtyOneRulers() {
  std::vector<RulerEntry> entries;
  for (uint8_t i = 0; i < 61; ++i) entries.push_back(RulerEntry::margins(i + 1, i + 2));
  return entries;
}

std::vector<Change> sixtyRulersChanged() {
  std::vector<Change> changes;
  changes.reserve(kRulerCount);
  for (int r = 0; r < kRulerCount; ++r) {
    changes.push_back({r, static_cast<uint8_t>(r + 1), static_cast<uint8_t>(r + 2), Bytes{}});
  }
  return changes;
}

Bytes mapPrefix(size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(i + 1));
  return out;
}

const RulerEntry kMargins12 = RulerEntry::margins(1, 2);              // count 8, 18 bytes
const RulerEntry kNine = pairsOf({{'L', 10}, {'T', 20}, {'N', 40}});  // count 9, 20 bytes
const Bytes kNineRow = tabRow({{'T', 20}, {'N', 40}});
const Change kCleared0 = {0, {}, {}, Bytes{}};

// Each row: the stream, then L on entry, L on return, the bytes read and the rulers rewritten.
std::vector<FormatCase> formatCases() {
  const std::vector<RulerPair> all31 = thirtyOneTabs();
  const std::vector<RulerPair> first30 = {all31.begin(), all31.begin() + 30};
  const RulerEntry keep = RulerEntry::unchanged();
  // A table laid out by hand, a case to a line or two.
  // clang-format off
  return {
      {"no entry once used + 4 reaches L", payload({kMargins12}),
       160, 4, 156, {}},
      {"a count of 0 is the count word alone and keeps the ruler", payload({keep, RulerEntry::margins(5, 6)}),
       161, 3, 158, {}},
      {"first L is the left margin, other codes are tab stops", payload({kNine}),
       176, 0, 176, {{0, 10, {}, kNineRow}}},
      {"entries describe rulers 1, 2, 3 in order",
       payload({RulerEntry::margins(10, 65, {{'T', 8}}), keep, RulerEntry::margins(3, 70)}),
       196, 0, 196, {{0, 10, 65, tabRow({{'T', 8}})}, {2, 3, 70, Bytes{}}}},
      {"margins alone leave the ruler without tab stops", payload({RulerEntry::margins(12, 60)}),
       174, 0, 174, {{0, 12, 60, Bytes{}}}},
      {"the first of several L and R pairs counts",
       payload({pairsOf({{'L', 4}, {'T', 9}, {'L', 7}, {'R', 5}, {'R', 6}})}),
       180, 0, 180, {{0, 4, 5, tabRow({{'T', 9}})}}},
      {"30 tab pairs kept, the 31st read whole and dropped, the next pair read in step",
       payload({pairsOf(thirtyOneTabsThenRight())}),
       234, 0, 234, {{0, {}, 33, tabRow(first30)}}},
      {"tab codes and columns stored as they come",
       payload({pairsOf({{'N', 255}, {0, 0}, {'l', 5}, {0xFF, 9}, {'r', 3}})}),
       180, 0, 180, {{0, {}, {}, Bytes{'N', 255, 0, 0, 'l', 5, 0xFF, 9, 'r', 3}}}},
      // Counts 1 to 6: six words read, no pair, so the pairs that follow stay unread.
      {"count 1", payload({counted(1, {{'L', 9}, {'T', 1}})}), 161, 1, 170, {kCleared0}},
      {"count 3", payload({counted(3, {{'L', 9}, {'T', 1}})}), 161, -3, 170, {kCleared0}},
      {"count 5", payload({counted(5, {{'L', 9}, {'T', 1}})}), 161, -7, 170, {kCleared0}},
      {"count 6", payload({counted(6, {{'L', 9}, {'T', 1}})}), 161, -9, 170, {kCleared0}},
      {"count -1 reads 14 bytes and adds 0", payload({counted(-1), keep}), 161, 3, 172, {kCleared0}},
      {"count -2 lowers used", payload({counted(-2), keep, keep}), 161, 3, 174, {kCleared0}},
      // n - 6 and used are wide: no pairs, and used far below L lets every further entry be read.
      {"count -32768", payload({counted(-32768), RulerEntry::margins(9, 19)}),
       161, -15, {}, clearedFrom(2, {kCleared0, {1, 9, 19, Bytes{}}})},
      // used goes past 32767 and ends the entries; L - used keeps its low 16 bits.
      {"used past 16 bits", payload({pairsOf(repeated(19994, {'T', 7})), kMargins12}),
       161, 25539, 40158, {{0, {}, {}, tabRow(repeated(30, {'T', 7}))}}},
      {"L of 0x8000 or more reads no entry", payload({kMargins12}),
       static_cast<int16_t>(0x9000), static_cast<int16_t>(0x8F64), 156, {}},
      {"L below 156 still reads 156 bytes", payload({kMargins12}), 100, -56, 156, {}},
      {"L of 0", payload({kMargins12}), 0, -156, 156, {}},
      {"used + 4 equal to L reads no further entry", payload({kNine, kMargins12}),
       180, 4, 176, {{0, 10, {}, kNineRow}}},
      {"used + 4 below L reads the next entry", payload({kNine, kMargins12}),
       181, -13, 194, {{0, 10, {}, kNineRow}, {1, 1, 2, Bytes{}}}},
      {"entries past the 60th are not read", payload(sixtyOneRulers()),
       32767, 32767 - 1236, 1236, sixtyRulersChanged()},
      // End of data.
      {"in the format map", mapPrefix(30), 200, 44, {}, clearedFrom(0)},
      {"among the 96 bytes", join(mapPrefix(60), Bytes(10, 0)), 200, 44, {}, clearedFrom(0)},
      {"among the pairs: codes of 0xFF end the row", payload({counted(9, {{'T', 20}})}),
       200, 24, {}, clearedFrom(1, {{0, {}, {}, tabRow({{'T', 20}})}})},
      {"at a margin value", join(payload({counted(7)}), Bytes{'L'}), 161, -11, {}, {{0, 0xFF, {}, Bytes{}}}},
  };
  // clang-format on
}

Bytes expectedRow(const std::optional<Bytes> &tabs) {
  if (!tabs) return Bytes(kRulerTabBytes, kRowBefore);
  Bytes row = *tabs;
  row.resize(kRulerTabBytes, 0xFF);
  return row;
}

void expectRulers(const SamData &d, const std::vector<Change> &changes) {
  for (int r = 0; r < kRulerCount; ++r) {
    const Change *change = nullptr;
    for (const Change &c : changes) {
      if (c.ruler == r) change = &c;
    }
    const Change none{r, {}, {}, {}};
    const Change &c = change != nullptr ? *change : none;
    EXPECT_EQ(d.rulerLeft[r], c.left.value_or(leftBefore(r))) << "ruler index " << r;
    EXPECT_EQ(d.rulerRight[r], c.right.value_or(rightBefore(r))) << "ruler index " << r;
    const Bytes row(d.rulerTabs[r], d.rulerTabs[r] + kRulerTabBytes);
    EXPECT_EQ(row, expectedRow(c.tabs)) << "ruler index " << r;
  }
}

// The map is the payload's first 60 bytes; a byte read at end of data is stored as 0xFF.
void expectMap(const SamData &d, const Bytes &stream) {
  Bytes expected(kFormatMapSize, 0xFF);
  for (size_t i = 0; i < expected.size() && i < stream.size(); ++i) expected[i] = stream[i];
  EXPECT_EQ(Bytes(d.rulerMap, d.rulerMap + kFormatMapSize), expected);
}

TEST(GetFormatInfo, ReadsEntriesByTheirWordCounts) {
  for (const FormatCase &c : formatCases()) {
    SCOPED_TRACE(c.name);
    writer::Records records;
    records.raw(c.stream);
    Session s(cutDocument(records));
    openQuietly(s);
    fillTables(s.data());
    int16_t length = c.length;
    EXPECT_EQ(GetFormatInfo(&length, s.charFile, s.context), 0);
    EXPECT_EQ(length, c.lengthAfter);
    const size_t left = bytesLeft(s);
    if (c.consumed) {
      EXPECT_EQ(c.stream.size() - left, *c.consumed);
    } else {
      EXPECT_EQ(left, 0u);
    }
    expectMap(s.data(), c.stream);
    expectRulers(s.data(), c.changes);
    EXPECT_EQ(s.text(), "");  // the scanner announces rulers, not the parser
  }
}

// Every read counts in blockOffset, -1 included, so the count of reads shows that end of data
// among the 96 skipped bytes ends that step: 70 bytes, one -1, then 60 entries of 14 reads.
TEST(GetFormatInfo, EndOfDataEndsTheSkippedBytesEarly) {
  writer::Records records;
  records.raw(join(mapPrefix(60), Bytes(10, 0)));
  Session s(cutDocument(records));
  openQuietly(s);
  const int16_t offsetBefore = s.data().save.blockOffset;
  int16_t length = 200;
  GetFormatInfo(&length, s.charFile, s.context);
  EXPECT_EQ(s.data().save.blockOffset - offsetBefore, 70 + 1 + 60 * 14);
}

// A later record's map replaces the earlier one whole, zeros included; its entries rewrite
// only the rulers they describe.
TEST(GetFormatInfo, EveryRecordReplacesTheMapWhole) {
  RulerRecord first;
  for (size_t i = 0; i < first.formatMap.size(); ++i) first.formatMap[i] = static_cast<uint8_t>(60 - i);
  first.entries = {RulerEntry::margins(10, 65, {{'T', 8}}), RulerEntry::margins(4, 70)};
  RulerRecord second;
  second.formatMap[4] = 2;
  second.entries = {RulerEntry::unchanged(), RulerEntry::margins(6, 50)};
  writer::Records records;
  records.raw(writer::rulerPayload(first)).raw(writer::rulerPayload(second));
  Session s(cutDocument(records));
  openQuietly(s);
  int16_t length = static_cast<int16_t>(writer::rulerPayload(first).size());
  GetFormatInfo(&length, s.charFile, s.context);
  EXPECT_EQ(length, 0);
  length = static_cast<int16_t>(writer::rulerPayload(second).size());
  GetFormatInfo(&length, s.charFile, s.context);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(bytesLeft(s), 0u);

  Bytes map(kFormatMapSize, 0);
  map[4] = 2;
  EXPECT_EQ(Bytes(s.data().rulerMap, s.data().rulerMap + kFormatMapSize), map);
  const SamData &d = s.data();
  EXPECT_EQ(d.rulerLeft[0], 10);  // a count of 0 keeps ruler 1
  EXPECT_EQ(d.rulerRight[0], 65);
  EXPECT_EQ(Bytes(d.rulerTabs[0], d.rulerTabs[0] + 3), (Bytes{'T', 8, 0xFF}));
  EXPECT_EQ(d.rulerLeft[1], 6);
  EXPECT_EQ(d.rulerRight[1], 50);
  EXPECT_EQ(d.rulerTabs[1][0], 0xFF);
}

}  // namespace
}  // namespace samna::test
