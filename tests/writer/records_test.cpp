// SPDX-License-Identifier: BSD-2-Clause
// The bytes of the record stream as the writer lays them out: envelope, ruler payload and the
// two variants of a text line.
#include "samna_writer/records.h"

#include <gtest/gtest.h>

namespace samna::writer {
namespace {

// Each braced part becomes a list of bytes, so {4} is the single byte 4 and not four zeros.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Parentheses choose the constructor that takes a count; braces would mean a list of two elements.
Bytes zeros(size_t n) { return Bytes(n, 0); }

TEST(RecordEnvelope, MarkerTypeLittleEndianLengthPayload) {
  // The length needs both bytes, so swapped bytes would show. It counts the payload only, not the
  // four bytes of the envelope.
  Bytes payload(0x0123, 0x5A);
  Records r;
  r.record(0x42, payload);
  EXPECT_EQ(r.bytes(), cat({{0xF5, 0x42, 0x23, 0x01}, payload}));
}

TEST(RecordEnvelope, StatedLengthIsWrittenAsGivenWithThePayloadUnchanged) {
  Records r;
  // A length that disagrees with the payload is kept, which lets a caller build damaged records on
  // purpose.
  r.record(7, 0xABCD, {1, 2, 3});
  EXPECT_EQ(r.bytes(), (Bytes{0xF5, 7, 0xCD, 0xAB, 1, 2, 3}));
}

TEST(RecordEnvelope, StreamOfBodyStartRawBytesAndEnd) {
  Records r;
  // Raw bytes get no envelope. A body start has a length even when empty, while the end is only
  // its marker and type, with no length.
  r.raw({0x00, 0xF4}).bodyStart().bodyStart({9, 8}).raw({0x33}).end();
  EXPECT_EQ(r.bytes(), (Bytes{0x00, 0xF4, 0xF5, 0xFE, 0, 0, 0xF5, 0xFE, 2, 0, 9, 8, 0x33, 0xF5, 0xFF}));
  EXPECT_EQ(r.size(), r.bytes().size());
}

TEST(RulerPayload, MapSkippedAreaEntriesAndTail) {
  RulerRecord ruler;
  ruler.formatMap[0] = 2;
  ruler.formatMap[59] = 1;
  // The count word is 10 here: the 12 zero bytes make 6 words, and the pairs L, R, N and T make 4
  // more.
  ruler.entries.push_back(RulerEntry::margins(10, 65, {{'N', 20}, {'T', 30}}));
  // An unchanged entry is a count of 0 and nothing else, so the next entry follows after two
  // bytes.
  ruler.entries.push_back(RulerEntry::unchanged());
  ruler.entries.push_back({{{'R', 70}}, int16_t{3}});  // a stated count below 6
  ruler.tail = {0xEE, 0xDD};

  Bytes map = zeros(60);
  map[0] = 2;
  map[59] = 1;
  // The 60 map bytes and the 96 skipped ones put the first entry at offset 156. The third entry
  // keeps its 12 zeros and its pair although its count of 3 covers less.
  const Bytes expected = cat({map,
                              zeros(96),
                              {10, 0},
                              zeros(12),
                              {'L', 10, 'R', 65, 'N', 20, 'T', 30},
                              {0, 0},
                              {3, 0},
                              zeros(12),
                              {'R', 70},
                              {0xEE, 0xDD}});
  EXPECT_EQ(rulerPayload(ruler), expected);

  Records r;
  r.ruler(ruler);
  EXPECT_EQ(r.bytes(),
            cat({{0xF5, 3, static_cast<uint8_t>(expected.size() & 0xFF), static_cast<uint8_t>(expected.size() >> 8)},
                 expected}));
}

TEST(RulerPayload, IdentityMapAndStatedLength) {
  RulerRecord ruler = RulerRecord::identity({RulerEntry::margins(1, 2), RulerEntry::margins(3, 4)});
  // The stated 5 replaces the real payload size of 192 in the envelope, and the payload is still
  // written in full.
  ruler.length = 5;
  Records r;
  r.ruler(ruler);
  const Bytes &b = r.bytes();
  ASSERT_EQ(b.size(), 4u + 156 + 2 * (2 + 12 + 4));
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0xF5, 3, 5, 0}));
  // The identity map sends format i to entry i + 1, numbered from 1; the 58 formats without an
  // entry stay 0.
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 2);
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 4 + 60), zeros(58));
}

TEST(TextLine, HeaderLengthCodesRunsAndTail) {
  TextLine line;
  line.format = 4;
  line.codes = bytesOf("Ab");
  line.runs = {{0x40, 1}, {0x00, 1}};
  line.tail = {0x77};
  // Without overrides the flag byte is 1 and the length word is the number of codes. Each run is
  // an attribute byte and then how many codes it covers.
  const Bytes expected = cat({{4}, zeros(12), {1}, {2, 0}, {'A', 'b'}, {0x40, 1, 0x00, 1}, {0x77}});
  EXPECT_EQ(linePayload(line), expected);

  // Flag, text length and record length are each written as set, even a negative text length (-2
  // is FE FF), while codes and runs stay as they were.
  line.hasText = 9;
  line.textLength = -2;
  line.length = 0x0102;
  Records r;
  r.line(line);
  EXPECT_EQ(r.bytes(),
            cat({{0xF5, 1, 0x02, 0x01, 4}, zeros(12), {9}, {0xFE, 0xFF}, {'A', 'b'}, {0x40, 1, 0x00, 1}, {0x77}}));
}

TEST(TextLine, ShorthandSplitsRunsAt255AndKeepsOneRunForNoCodes) {
  Records empty;
  empty.text("", 0x10, 3);
  // The length of 18 is the 16-byte line header plus one run that covers 0 codes.
  EXPECT_EQ(empty.bytes(), cat({{0xF5, 1, 18, 0, 3}, zeros(12), {1, 0, 0, 0x10, 0}}));

  const std::string codes(300, 'x');
  Records r;
  r.text(codes, 0x20);
  const Bytes &b = r.bytes();
  ASSERT_EQ(b.size(), 4u + 16 + 300 + 4);
  EXPECT_EQ(b[2] | b[3] << 8, 16 + 300 + 4);
  // The text length sits at payload offset 14, after the format byte, 12 zeros and the flag byte.
  EXPECT_EQ(b[4 + 14] | b[4 + 15] << 8, 300);
  // A run's count is one byte, so 300 codes take two runs with the same attribute: 255 + 45.
  EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0x20, 255, 0x20, 45}));
}

TEST(PairsLine, PairsThenTwoOrThreeTailBytes) {
  PairsLine line;
  line.format = 2;
  line.pairs = {{'a', 0x40}, {'b', 0}};
  // The flag byte 0 marks this variant, which has no text length: a reader must work out the
  // number of pairs from the record length, here 20 / 2 - 8 = 2.
  const Bytes even = cat({{2}, zeros(12), {0}, {'a', 0x40, 'b', 0}, zeros(2)});
  EXPECT_EQ(linePayload(line), even);
  EXPECT_EQ(even.size() / 2 - 8, line.pairs.size());  // N = L / 2 - 8

  // The third tail byte makes the length 21, and integer division drops it: 21 / 2 - 8 is still 2.
  line.oddLength = true;
  const Bytes odd = linePayload(line);
  EXPECT_EQ(odd, cat({{2}, zeros(12), {0}, {'a', 0x40, 'b', 0}, zeros(3)}));
  EXPECT_EQ(odd.size() / 2 - 8, line.pairs.size());

  Records r;
  r.pairs("xy", 0x08, 5);
  EXPECT_EQ(r.bytes(), cat({{0xF5, 1, 20, 0, 5}, zeros(12), {0}, {'x', 0x08, 'y', 0x08}, zeros(2)}));
}

}  // namespace
}  // namespace samna::writer
