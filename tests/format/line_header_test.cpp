// SPDX-License-Identifier: BSD-2-Clause
// The header of a text line as the scanner hands it to the reader: both variants, the caller's
// 200-byte buffer, lengths of 0x8000 or more, and end of data at each point of the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanning.h"

namespace samna::test {
namespace {

using writer::bytesOf;
using writer::Records;

Records lineRecord(const writer::TextLine &line) { return std::move(Records().line(line)); }
Records lineRecord(const writer::PairsLine &line) { return std::move(Records().line(line)); }

writer::TextLine text(Bytes codes, std::vector<writer::Run> runs, Bytes tail = {}) {
  writer::TextLine line;
  line.codes = std::move(codes);
  line.runs = std::move(runs);
  line.tail = std::move(tail);
  return line;
}

writer::TextLine withHasText(writer::TextLine line, uint8_t hasText) {
  line.hasText = hasText;
  return line;
}

writer::TextLine withTextLength(writer::TextLine line, int16_t textLength) {
  line.textLength = textLength;
  return line;
}

writer::TextLine withLength(writer::TextLine line, uint16_t length) {
  line.length = length;
  return line;
}

writer::PairsLine pairs(std::vector<writer::Pair> p, bool odd = false, std::optional<uint16_t> length = {}) {
  writer::PairsLine line;
  line.pairs = std::move(p);
  line.oddLength = odd;
  line.length = length;
  return line;
}

Bytes letters(size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>('A' + i % 26));
  return out;
}

using Next = std::vector<int32_t>;

struct HeaderCase {
  const char *name;
  Records line;  // follows a body start
  int16_t recUsed, recLength, charCount, hasText, curAttr, runCount;
  Bytes text;  // what lands in the caller's buffer, and nothing after it
  Next next;   // the stream after the header, up to the end of data
  const char *calls;
};

constexpr int16_t kNo = kUnset;  // not written

// Each row: the line, then recUsed, recLength, charCount, hasText, curAttr, runCount, the
// caller's buffer, the stream after the header and the output calls.
std::vector<HeaderCase> headerCases() {
  // A table laid out by hand, a case to a line or two.
  // clang-format off
  return {
      {"pairs, L 16: no pairs", lineRecord(pairs({})),
       14, 16, 0, 0, kNo, kNo, {}, {0, 0, -1}, ""},
      {"pairs, L 21: two pairs and three bytes", lineRecord(pairs({{'A', 0x40}, {'B', 0}}, true)),
       14, 21, 2, 0, kNo, kNo, {}, {'A', 0x40, 'B', 0, 0, 0, 0, -1}, ""},
      {"pairs, L 22: three pairs", lineRecord(pairs({{'C', 0}, {'D', 0}, {'E', 0x20}})),
       14, 22, 3, 0, kNo, kNo, {}, {'C', 0, 'D', 0, 'E', 0x20, 0, 0, -1}, ""},
      {"pairs, stated L 15", lineRecord(pairs({}, false, 15)),
       14, 15, -1, 0, kNo, kNo, {}, {0, 0, -1}, ""},
      {"pairs, stated L 0x8000", lineRecord(pairs({{'A', 0}}, false, 0x8000)),
       14, -32768, -16392, 0, kNo, kNo, {}, {'A', 0, 0, 0, -1}, ""},
      {"pairs, stated L 0xFFFF: -1 / 2 is 0", lineRecord(pairs({}, false, 0xFFFF)),
       14, -1, -8, 0, kNo, kNo, {}, {0, 0, -1}, ""},
      {"pairs, stated L 0xFFFD: -3 / 2 is -1", lineRecord(pairs({}, false, 0xFFFD)),
       14, -3, -9, 0, kNo, kNo, {}, {0, 0, -1}, ""},
      {"text, no codes: the first run is still applied", lineRecord(text({}, {{0x40, 0}})),
       18, 18, 0, 1, 0x40, 0, {}, {-1}, "attr 2 on\n"},
      {"text, three codes and two runs", lineRecord(text(bytesOf("abc"), {{0x20, 2}, {0x10, 1}}, {9})),
       21, 24, 3, 1, 0x20, 2, bytesOf("abc"), {0x10, 1, 9, -1}, "attr 4 on\n"},
      {"text, codes 0xF5 and 0xFF", lineRecord(text({0xF5, 0xFF, 0x00, 0x01}, {{0, 4}})),
       22, 22, 4, 1, 0, 4, {0xF5, 0xFF, 0x00, 0x01}, {-1}, ""},
      {"text, 200 codes", lineRecord(text(letters(200), {{0, 200}})),
       218, 218, 200, 1, 0, 200, letters(200), {-1}, ""},
      {"text, 250 codes: the first 200 kept", lineRecord(text(letters(250), {{0, 250}}, {7})),
       268, 269, 250, 1, 0, 250, letters(200), {7, -1}, ""},
      {"text, 1000 codes", lineRecord(text(letters(1000), {{0x04, 255}, {0, 255}})),
       1018, 1020, 1000, 1, 0x04, 255, letters(200), {0, 255, -1}, "attr 10 on\n"},
      {"text, T -5 reads no codes", lineRecord(withTextLength(text({}, {{0x08, 3}}, bytesOf("xy")), -5)),
       18, 20, -5, 1, 0x08, 3, {}, {'x', 'y', -1}, "attr 11 on\n"},
      {"text, T -32768", lineRecord(withTextLength(text({}, {{0, 3}}), -32768)),
       18, 18, -32768, 1, 0, 3, {}, {-1}, ""},
      {"text, has-text 0xFF", lineRecord(withHasText(text(bytesOf("Q"), {{0, 1}}), 0xFF)),
       19, 19, 1, 255, 0, 1, bytesOf("Q"), {-1}, ""},
      {"text, has-text 0x80", lineRecord(withHasText(text(bytesOf("Q"), {{0, 1}}), 0x80)),
       19, 19, 1, 128, 0, 1, bytesOf("Q"), {-1}, ""},
      {"text, an attribute byte with bit 0x01 is kept but not applied",
       lineRecord(text(bytesOf("Q"), {{0x41, 1}})),
       19, 19, 1, 1, 0x41, 1, bytesOf("Q"), {-1}, ""},
      {"text, attribute byte 0xC4", lineRecord(text(bytesOf("Q"), {{0xC4, 1}})),
       19, 19, 1, 1, 0xC4, 1, bytesOf("Q"), {-1}, "attr 2 on\nattr 10 on\n"},
      {"text, stated L 0x8000", lineRecord(withLength(text(bytesOf("ab"), {{0, 2}}), 0x8000)),
       20, -32768, 2, 1, 0, 2, bytesOf("ab"), {-1}, ""},
  };
  // clang-format on
}

TEST(GetLineLength, ParsesTheLineHeader) {
  for (const HeaderCase &c : headerCases()) {
    SCOPED_TRACE(c.name);
    Records records;
    records.bodyStart().raw(c.line.bytes());
    Session s(cutDocument(records));
    openQuietly(s);
    const LineOut out = nextLine(s);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.recUsed, c.recUsed);
    EXPECT_EQ(out.recLength, c.recLength);
    EXPECT_EQ(out.charCount, c.charCount);
    EXPECT_EQ(out.hasText, c.hasText);
    EXPECT_EQ(out.curAttr, c.curAttr);
    EXPECT_EQ(out.runCount, c.runCount);
    EXPECT_EQ(out.written(), c.text.size());
    EXPECT_EQ(out.textBytes(c.text.size()), std::string(c.text.begin(), c.text.end()));
    EXPECT_TRUE(out.guardIntact());
    EXPECT_EQ(s.bytes(c.next.size()), c.next);
    EXPECT_EQ(s.text(), c.calls);
  }
}

// The caller's buffer is 200 bytes: a longer line must not write past it.
TEST(GetLineLength, FillsACallersBufferOfExactly200Bytes) {
  Records records;
  records.bodyStart().line(text(letters(3000), {{0, 255}}));
  Session s(cutDocument(records));
  openQuietly(s);
  std::vector<uint8_t> buffer(200, kGuardByte);  // on the heap, so that an overrun is caught
  int16_t recUsed = 0, recLength = 0, charCount = 0, hasText = 0, curAttr = 0, runCount = 0;
  const int32_t result = GetLineLength(s.charFile, &recUsed, &recLength, &charCount, buffer.data(), &hasText, &curAttr,
                                       &runCount, s.context);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(charCount, 3000);
  EXPECT_EQ(recUsed, 3018);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), letters(200));
  EXPECT_EQ(s.bytes(1), Next{-1});
}

// The line's format selects a ruler whose announcement comes before the rest of the header.
Records rulerThenBodyStart() {
  const writer::RulerEntry ruler1 = writer::RulerEntry::margins(10, 65, {{'T', 20}});
  const writer::RulerRecord ruler = writer::RulerRecord::identity({ruler1});
  return std::move(Records().ruler(ruler).bodyStart());
}

constexpr const char *kRulerCalls = "tabs-begin\ntab 1 0 0 2880\ntabs-end\nmargins 1440 9360\nindents 1440 0 1440\n";

Bytes cutLine() {
  writer::TextLine line = text(bytesOf("abc"), {{0x40, 3}});
  line.format = 1;
  return Records().line(line).bytes();  // 25 bytes: envelope 4, header 14, T 2, codes 3, run 2
}

// Up to and including the 12 uninterpreted bytes, end of data ends the document. A format
// number read at end of data selects no ruler; one that was read has announced its ruler.
TEST(GetLineLength, EndOfDataBeforeTheHasTextByteEndsTheDocument) {
  const Bytes line = cutLine();
  ASSERT_EQ(line.size(), 25u);
  for (size_t present = 1; present <= 16; ++present) {
    SCOPED_TRACE(present);
    Records records = rulerThenBodyStart();
    records.raw(Bytes(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(present)));
    Session s(cutDocument(records));
    openQuietly(s);
    EXPECT_EQ(nextLine(s).result, -1);
    EXPECT_EQ(s.text(), present >= 5 ? kRulerCalls : "");
  }
}

struct CutCase {
  size_t present;  // bytes of the record before the end of data
  int16_t recUsed, charCount, hasText, curAttr, runCount;
  Bytes text;
  const char *attrCalls;
};

// From the has-text byte on, every read takes what it gets: -1, stored in the field's width.
const CutCase kCutCases[] = {
    {17, 18, -1, -1, -1, -1, {}, ""},                // has-text byte: a text line with T -1
    {18, 18, -1, 1, -1, -1, {}, ""},                 // T
    {19, 18, -253, 1, -1, -1, {}, ""},               // T's high byte counts as 0xFF
    {20, 21, 3, 1, -1, -1, {0xFF, 0xFF, 0xFF}, ""},  // the codes
    {21, 21, 3, 1, -1, -1, {'a', 0xFF, 0xFF}, ""},
    {23, 21, 3, 1, -1, -1, {'a', 'b', 'c'}, ""},               // the run's attribute byte
    {24, 21, 3, 1, 0x40, -1, {'a', 'b', 'c'}, "attr 2 on\n"},  // the run's length
    {25, 21, 3, 1, 0x40, 3, {'a', 'b', 'c'}, "attr 2 on\n"},   // the whole line
};

TEST(GetLineLength, EndOfDataFromTheHasTextByteOnIsTakenAsValues) {
  const Bytes line = cutLine();
  for (const CutCase &c : kCutCases) {
    SCOPED_TRACE(c.present);
    Records records = rulerThenBodyStart();
    records.raw(Bytes(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(c.present)));
    Session s(cutDocument(records));
    openQuietly(s);
    const LineOut out = nextLine(s);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.recLength, 21);
    EXPECT_EQ(out.recUsed, c.recUsed);
    EXPECT_EQ(out.charCount, c.charCount);
    EXPECT_EQ(out.hasText, c.hasText);
    EXPECT_EQ(out.curAttr, c.curAttr);
    EXPECT_EQ(out.runCount, c.runCount);
    EXPECT_EQ(out.written(), c.text.size());
    EXPECT_EQ(out.textBytes(c.text.size()), std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(s.text(), std::string(kRulerCalls) + c.attrCalls);
  }
}

TEST(GetLineLength, PairsHeaderEndingAtTheHasTextByteIsComplete) {
  writer::PairsLine line = pairs({{'A', 0}, {'B', 0}});
  line.format = 1;
  const Bytes bytes = Records().line(line).bytes();
  Records records = rulerThenBodyStart();
  records.raw(Bytes(bytes.begin(), bytes.begin() + 18));
  Session s(cutDocument(records));
  openQuietly(s);
  const LineOut out = nextLine(s);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.recUsed, 14);
  EXPECT_EQ(out.recLength, 20);
  EXPECT_EQ(out.charCount, 2);
  EXPECT_EQ(out.hasText, 0);
  EXPECT_EQ(out.written(), 0u);
  EXPECT_EQ(s.text(), kRulerCalls);
}

}  // namespace
}  // namespace samna::test
