// SPDX-License-Identifier: BSD-2-Clause
// The block survey: what one block's bytes say about the records through it, read without the
// block before; and the test that a cut record goes on in a given block.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "salvage/block_survey.h"
#include "salvage/carving.h"
#include "samna_writer/records.h"

namespace samna::test {
namespace {

using convert::salvage::BlockSurvey;
using convert::salvage::Content;
using convert::salvage::Head;
using convert::salvage::surveyBlock;
using writer::Bytes;
using writer::Records;

// Checks what surveyBlock reads from one 512-byte block alone, and whether continuesInto joins two
// such surveys. streamCutting lays a chosen record across the border of blocks 0 and 1, with an
// exact number of its bytes before the border, and surveyOf hands over one block of that stream.
// The tests look at the border from block 1, then from block 0, then sort blocks without a usable
// stream, and at last pair the two sides. Their expected numbers all follow from the record sizes
// and the cut.
constexpr size_t kBlock = 512;

// The last run takes the remainder, so the runs cover the codes exactly: 60 codes give 20, 20 and
// 20, and 61 give 20, 20 and 21.
writer::TextLine threeRuns(const std::string &codes) {
  writer::TextLine line;
  line.codes.assign(codes.begin(), codes.end());
  const auto third = static_cast<uint8_t>(codes.size() / 3);
  line.runs = {{0x00, third}, {0x20, third}, {0x00, static_cast<uint8_t>(codes.size() - 2 * third)}};
  return line;
}

// A stream whose record `target` begins `q` bytes before the end of block 0, followed by lines
// enough to fill block 1.
Bytes streamCutting(const std::function<void(Records &)> &target, size_t q) {
  Records probe;
  target(probe);
  Records r;
  r.bodyStart();
  // Filler that places the target. The 8 bytes are the body start and this record's own header, 4
  // each: with q = 45 the filler holds 459 zeros and the target begins at 467, 45 bytes before the
  // border.
  r.record(2, Bytes(kBlock - q - 8, 0));
  target(r);
  for (int i = 0; i < 8; ++i) r.text("the clerk kept a ledger of every volume lent " + std::to_string(i) + "\x11");
  r.end();
  Bytes out = r.bytes();
  // Zeros after the end record make up four whole blocks, so a survey of block 1 always gets its
  // full 512 bytes.
  out.resize(4 * kBlock, 0);
  return out;
}

BlockSurvey surveyOf(const Bytes &stream, size_t block) {
  return surveyBlock({stream.data() + block * kBlock, kBlock});
}

// The first recordBytes - q bytes of block 1 are the rest of the target; kind says what the survey
// should take them for.
struct HeadCase {
  const char *name;
  std::function<void(Records &)> target;
  size_t recordBytes;  // the target record's size
  size_t q;            // its bytes in block 0
  Head::Kind kind;
  uint32_t codes = 0;           // kCodes
  bool attributeFirst = false;  // kPairs
};

TEST(BlockSurvey, TellsWhatTheBytesBeforeTheFirstRecordAre) {
  const std::string sixty(60, 'w');
  const auto line = [&](Records &r) { r.line(threeRuns(sixty)); };
  const auto pairs = [](Records &r) { r.pairs(std::string("pairs of codes and attributes, each"), 0x20); };
  const auto body = [](Records &r) { r.record(0xFE, Bytes(40, 7)); };
  // A line is 20 bytes up to its codes, 60 codes and three runs of 2 bytes, 86 in all. The pairs
  // record has 18 bytes before its 35 pairs and 2 after them, 90 in all.
  const size_t lineBytes = 4 + 16 + 60 + 6, pairsBytes = 4 + 14 + 2 * 35 + 2, bodyBytes = 44;
  // The cuts are sums over those parts. 20 + 25 leaves 35 codes for block 1; 18 + 10 falls between
  // two pairs, so a code comes next, while 18 + 11 splits a pair and leaves its attribute first.
  const HeadCase cases[] = {
      {"cut among the codes", line, lineBytes, 20 + 25, Head::Kind::kCodes, 35},
      {"cut after the last code", line, lineBytes, 20 + 59, Head::Kind::kCodes, 1},
      {"cut inside the header", line, lineBytes, 10, Head::Kind::kHeader},
      {"cut inside the text length", line, lineBytes, 19, Head::Kind::kNone},
      {"cut after the length", line, lineBytes, 4, Head::Kind::kHeader},
      {"cut inside the length", line, lineBytes, 3, Head::Kind::kHeader},
      {"cut after the marker", line, lineBytes, 1, Head::Kind::kHeader},
      {"cut among the runs", line, lineBytes, 20 + 60 + 1, Head::Kind::kNone},
      {"cut before a pair's code", pairs, pairsBytes, 18 + 10, Head::Kind::kPairs, 0, false},
      {"cut before a pair's attribute", pairs, pairsBytes, 18 + 11, Head::Kind::kPairs, 0, true},
      {"cut inside another record", body, bodyBytes, 10, Head::Kind::kNone},
  };
  for (const HeadCase &c : cases) {
    const BlockSurvey s = surveyOf(streamCutting(c.target, c.q), 1);
    EXPECT_EQ(s.content, Content::kRecords) << c.name;
    // The first whole record begins where the target's rest ends: 86 - 45 = 41 for the first case.
    EXPECT_EQ(s.first, c.recordBytes - c.q) << c.name;
    EXPECT_EQ(s.head.kind, c.kind) << c.name;
    if (c.kind == Head::Kind::kCodes) {
      EXPECT_EQ(s.head.codes, c.codes) << c.name;
    } else if (c.kind == Head::Kind::kHeader) {
      // The part of the header still in block 1 tells how far into the record the block begins,
      // which is q.
      EXPECT_EQ(s.head.recordOffset, c.q) << c.name;
    } else if (c.kind == Head::Kind::kPairs) {
      EXPECT_EQ(s.head.attributeFirst, c.attributeFirst) << c.name;
    }
    EXPECT_FALSE(s.startsDocument) << c.name;
  }
}

TEST(BlockSurvey, KnowsTheRecordCutAtTheEnd) {
  const std::string sixty(60, 'w');
  const Bytes stream = streamCutting([&](Records &r) { r.line(threeRuns(sixty)); }, 20 + 25);
  const BlockSurvey s = surveyOf(stream, 0);
  EXPECT_TRUE(s.startsDocument);
  EXPECT_EQ(s.first, 0U);
  // Of the 45 bytes taken, 20 come before the codes, which leaves 25 codes, no run bytes, and 41
  // bytes still to come.
  EXPECT_EQ(s.cut.taken, 45U);
  EXPECT_TRUE(s.cut.textLine());
  ASSERT_TRUE(s.cut.restKnown);
  EXPECT_EQ(s.cut.rest, 86U - 45U);
  EXPECT_EQ(s.cut.textLength(), 60);
  EXPECT_EQ(s.cut.codesTaken, 25U);
  EXPECT_EQ(s.cut.runBytesTaken, 0U);
  EXPECT_FALSE(s.endsDocument);
}

TEST(BlockSurvey, SortsBlocksThatHoldNoRecords) {
  std::mt19937 rng(5);
  Bytes random(kBlock);
  for (uint8_t &b : random) b = static_cast<uint8_t>(rng());
  Bytes endAlone(kBlock, 0);
  endAlone[100] = 0xF5;
  endAlone[101] = 0xFF;
  // The same two bytes go into noise below: they make an end record only when the bytes around
  // them agree.
  Bytes endInNoise = random;
  endInNoise[100] = 0xF5;
  endInNoise[101] = 0xFF;
  struct Case {
    const char *name;
    Bytes bytes;
    Content content;
  } cases[] = {
      {"no bytes", {}, Content::kMissing},
      {"cut short", Bytes(300, 0x41), Content::kCutShort},
      {"zeros", Bytes(kBlock, 0), Content::kZeros},
      {"random bytes", random, Content::kNoRecords},
      {"an end record in noise", endInNoise, Content::kNoRecords},
      {"an end record, then zeros", endAlone, Content::kRecords},
  };
  for (const Case &c : cases) EXPECT_EQ(surveyBlock(c.bytes).content, c.content) << c.name;
  EXPECT_TRUE(surveyBlock(endAlone).endsDocument);
}

TEST(BlockSurvey, ACutRecordGoesOnOnlyWhereItsCodesAndRunsDo) {
  const std::string sixty = "the harbour minutes were kept in grey cloth by the town cler";
  const auto line = [&](Records &r) { r.line(threeRuns(sixty)); };
  // The cuts fall in each part of the line: marker and length (1 to 3), header (10, 18), text
  // length (19), codes (45, 79) and runs (81, 85).
  for (const size_t q : {1, 2, 3, 10, 18, 19, 45, 79, 81, 85}) {
    const Bytes stream = streamCutting(line, q);
    const BlockSurvey a = surveyOf(stream, 0), b = surveyOf(stream, 1);
    EXPECT_TRUE(convert::salvage::continuesInto(a, b)) << q;
    // The same block after a line one code longer: nothing fits.
    const Bytes other = streamCutting([&](Records &r) { r.line(threeRuns(sixty + "s")); }, q + 1);
    // The longer line has 87 bytes, q + 1 of them in block 0, so it also leaves 86 - q. The length
    // of the rest cannot tell the two apart; the codes and runs must.
    EXPECT_FALSE(convert::salvage::continuesInto(surveyOf(other, 0), b)) << q;
  }
  // Runs that cover more than T, as no writer writes them.
  ASSERT_EQ(sixty.size(), 60U);
  Bytes stream = streamCutting(line, 45);
  // With 45 bytes in block 0, the record's last byte is the 41st of block 1. Raising it makes the
  // runs cover 61 codes where the text length says 60, with the record's size unchanged.
  stream[kBlock + 86 - 45 - 1] += 1;  // the last run's length
  EXPECT_FALSE(convert::salvage::continuesInto(surveyOf(stream, 0), surveyOf(stream, 1)));
}

}  // namespace
}  // namespace samna::test
