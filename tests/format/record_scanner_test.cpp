// SPDX-License-Identifier: BSD-2-Clause
// Walking the record stream to the next text line: stray bytes, the body start, records skipped
// by their length, ruler records, the end record and end of data between records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanning.h"

namespace samna::test {
namespace {

using writer::Records;
using Found = std::vector<std::string>;

// The bytes of a complete text line record, to hide inside payloads that must be skipped.
Bytes hiddenLine() {
  Records r;
  r.text("NO");
  return r.bytes();
}

Bytes hiddenBodyStartAndLine() {
  Records r;
  r.bodyStart().text("NO");
  return r.bytes();
}

// A payload of `size` bytes that starts with a hidden text line.
Bytes paddedHiddenLine(size_t size) {
  Bytes out = hiddenLine();
  out.resize(size, 0);
  return out;
}

writer::TextLine lineOfBytes(const Bytes &codes) {
  writer::TextLine line;
  line.codes = codes;
  line.runs = {{0, static_cast<uint8_t>(codes.size())}};
  return line;
}

writer::PairsLine pairsStated(uint16_t length) {
  writer::PairsLine line;
  line.pairs = {{'A', 0}, {'B', 0}};
  line.length = length;
  return line;
}

writer::RulerRecord rulerStated(uint16_t length, std::vector<writer::RulerEntry> entries = {}) {
  writer::RulerRecord ruler;
  ruler.entries = std::move(entries);
  ruler.length = length;
  return ruler;
}

// Entries for all 60 rulers, so that the tail is past the last entry read.
writer::RulerRecord rulerWithTail(const Bytes &tail) {
  std::vector<writer::RulerEntry> entries(kRulerCount, writer::RulerEntry::unchanged());
  entries[0] = writer::RulerEntry::margins(0, 75);
  writer::RulerRecord ruler = writer::RulerRecord::identity(std::move(entries));
  ruler.tail = tail;
  return ruler;
}

// A ruler record of 0x9000 bytes: no entry is read, and the rest of it hides a text line.
Bytes longRulerPayload() {
  Bytes out = writer::rulerPayload({});
  const Bytes hidden = hiddenLine();
  out.insert(out.end(), hidden.begin(), hidden.end());
  out.resize(0x9000, 0);
  return out;
}

// A ruler record whose counts leave far more than 0x7FFF bytes to skip: the first entry lowers
// used by 39998, 59 entries of count 0 follow, and L - used is 161 + 39724 = 39885 bytes after
// the 288 read, of which the first hide a text line.
writer::RulerRecord rulerLeavingALongSkip() {
  std::vector<writer::RulerEntry> entries(kRulerCount, writer::RulerEntry::unchanged());
  entries[0] = {{}, int16_t{-20000}};
  writer::RulerRecord ruler = rulerStated(161, std::move(entries));
  ruler.tail = paddedHiddenLine(39885);
  return ruler;
}

struct WalkCase {
  const char *name;
  Records records;
  Found found;
};

std::vector<WalkCase> walkCases() {
  const std::vector<writer::RulerPair> fourteenTabs(14, {'T', 9});
  return {
      {"a line after the body start", Records().bodyStart().text("AB").end(), {"text AB", "end"}},
      {"lines before the body start are skipped whole",
       Records().text("AB").pairs("XY").bodyStart().text("CD").pairs("EFG").end(),
       {"text CD", "pairs 3", "end"}},
      {"a line before the body start is skipped by its length, not searched",
       Records().line(lineOfBytes(hiddenBodyStartAndLine())).text("XY").bodyStart().text("CD").end(),
       {"text CD", "end"}},
      {"a body start of length 0 is followed at once by the next record",
       Records().bodyStart().bodyStart().text("AB").end(),
       {"text AB", "end"}},
      {"a body start payload is skipped", Records().bodyStart(hiddenLine()).text("OK").end(), {"text OK", "end"}},
      {"stray bytes before, between and after records",
       Records()
           .raw({0x00, 0x01, 0x03, 0xFE, 0xFF, 0x41})
           .bodyStart()
           .raw({0xFF, 0x01, 0xF4})
           .text("AB")
           .raw({0x7F, 0xF6, 0x00})
           .text("CD")
           .raw({0xFE, 0x03})
           .end(),
       {"text AB", "text CD", "end"}},
      {"a ruler record before the body start is read and skipped",
       Records().ruler(rulerWithTail(hiddenBodyStartAndLine())).bodyStart().text("OK").end(),
       {"text OK", "end"}},
      {"the bytes after a ruler's entries are skipped",
       Records().bodyStart().ruler(rulerWithTail(hiddenLine())).text("OK").end(),
       {"text OK", "end"}},
      // Consumed past the stated length: nothing more is skipped, the next marker is found.
      {"a ruler shorter than its map and skipped bytes",
       Records().bodyStart().ruler(rulerStated(100)).text("OK").end(),
       {"text OK", "end"}},
      {"a ruler whose entry counts more than the record",
       Records().bodyStart().ruler(rulerStated(170, {{fourteenTabs, std::nullopt}})).text("OK").end(),
       {"text OK", "end"}},
      // A length of 0x8000 or more counts down as an unsigned number.
      {"a record of 0x9000 bytes is skipped whole",
       Records().bodyStart().record(2, paddedHiddenLine(0x9000)).text("OK").end(),
       {"text OK", "end"}},
      {"what a ruler's counts leave is skipped as an unsigned number",
       Records().bodyStart().ruler(rulerLeavingALongSkip()).text("OK").end(),
       {"text OK", "end"}},
      {"a pairs line of length 0x8000 carries no characters",
       Records().bodyStart().line(pairsStated(0x8000)).text("OK").end(),
       {"pairs -16392", "text OK", "end"}},
      {"the end record ends the document", Records().bodyStart().text("AB").end().text("CD"), {"text AB", "end"}},
      // End of data.
      {"among stray bytes", Records().raw({0x01, 0x02, 0x03}), {"end"}},
      {"after a marker", Records().bodyStart().text("AB").raw({0xF5}), {"text AB", "end"}},
      {"at the length", Records().bodyStart().raw({0xF5, 0x02}), {"end"}},
      {"in the length", Records().bodyStart().raw({0xF5, 0x02, 0x05}), {"end"}},
      {"in a skipped payload", Records().bodyStart().record(2, 10, {1, 2, 3}), {"end"}},
      {"in a body start payload", Records().record(writer::kBodyStart, 8, {1, 2}), {"end"}},
      {"in a line before the body start", Records().record(writer::kTextLine, 50, Bytes(20, 0)), {"end"}},
      {"in what is left of a ruler record", Records().bodyStart().ruler(rulerStated(300)), {"end"}},
  };
}

TEST(GetLineLength, WalksTheRecordStream) {
  for (const WalkCase &c : walkCases()) {
    SCOPED_TRACE(c.name);
    Session s(cutDocument(c.records));
    openQuietly(s);
    EXPECT_EQ(walk(s), c.found);
    EXPECT_EQ(s.text(), "");
  }
}

// Every type but 1, 3, 0xFE and 0xFF is skipped by its length, whatever its payload holds.
TEST(GetLineLength, SkipsEveryOtherRecordTypeByItsLength) {
  for (int type = 0; type < 0xFF; ++type) {
    if (type == writer::kTextLine || type == writer::kRuler || type == writer::kBodyStart) continue;
    SCOPED_TRACE(type);
    Records records;
    records.record(static_cast<uint8_t>(type), hiddenBodyStartAndLine()).bodyStart();
    records.record(static_cast<uint8_t>(type), hiddenLine()).text("OK").end();
    Session s(cutDocument(records));
    openQuietly(s);
    EXPECT_EQ(walk(s), (Found{"text OK", "end"}));
  }
}

// A ruler record's length is a signed word: 0x8000 or more states a negative length, below
// used + 4, so no entry is read and the record counts as consumed past its length. Nothing more
// is skipped; the scanner finds the next record by its marker, here the line hidden in the
// payload.
TEST(GetLineLength, ARulerRecordOfNegativeLengthSkipsNothingAndResyncsAtTheNextMarker) {
  Records records;
  records.bodyStart().record(writer::kRuler, longRulerPayload()).text("OK").end();
  Session s(cutDocument(records));
  openQuietly(s);
  EXPECT_EQ(walk(s), (Found{"text NO", "text OK", "end"}));
}

TEST(GetLineLength, EndRecordReadsNoLength) {
  Records records;
  records.bodyStart().end().raw({0x42, 0x43});
  Session s(cutDocument(records));
  openQuietly(s);
  EXPECT_EQ(nextLine(s).result, -1);
  EXPECT_EQ(s.bytes(3), (std::vector<int32_t>{0x42, 0x43, -1}));
}

TEST(GetLineLength, BodyStartIsKeptInTheSaveArea) {
  Records records;
  records.text("AB").bodyStart().text("CD").end();
  Session s(cutDocument(records));
  openQuietly(s);
  EXPECT_EQ(s.data().save.bodyStarted, 0);
  EXPECT_EQ(nextLine(s).textBytes(2), "CD");
  EXPECT_EQ(s.data().save.bodyStarted, 1);

  // A flag set from elsewhere (a restored position) is what decides.
  Records noBodyStart;
  noBodyStart.text("AB").end();
  Session t(cutDocument(noBodyStart));
  openQuietly(t);
  t.data().save.bodyStarted = 1;
  EXPECT_EQ(walk(t), (Found{"text AB", "end"}));
}

TEST(GetLineLength, ParsesRulerRecordsBeforeAndAfterTheBodyStart) {
  writer::RulerRecord first;
  first.formatMap[0] = 7;
  writer::RulerRecord second;
  second.formatMap[1] = 9;
  Records records;
  records.ruler(first).bodyStart().text("AB").ruler(second).text("CD").end();
  Session s(cutDocument(records));
  openQuietly(s);
  nextLine(s);
  EXPECT_EQ(s.data().rulerMap[0], 7);
  EXPECT_EQ(s.data().rulerMap[1], 0);
  nextLine(s);
  EXPECT_EQ(s.data().rulerMap[0], 0);
  EXPECT_EQ(s.data().rulerMap[1], 9);
  EXPECT_EQ(nextLine(s).result, -1);
}

}  // namespace
}  // namespace samna::test
