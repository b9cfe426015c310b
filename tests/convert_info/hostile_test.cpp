// SPDX-License-Identifier: BSD-2-Clause
// Files made to hurt: random bytes, a document cut at every byte, random bytes changed in a
// document, a chain that lists the same block on every entry of every IndexPage. info must end,
// stay within its bounds, and its walk must still be the filter's stream.
#include <gtest/gtest.h>

#include <random>

#include "info/screen.h"
#include "info_support.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

using convert::Confidence;
using convert::InfoReport;
constexpr uint64_t kStreamLimit = SAMNA_STREAM_LIMIT_DEFAULT;

// What holds for every report, whatever the file.
testing::AssertionResult wellFormed(const InfoReport &r) {
  if (r.findings.items.size() > convert::Warnings::kMax) return testing::AssertionFailure() << "too many findings";
  if (r.contents.streamBytes > kStreamLimit) return testing::AssertionFailure() << "stream past the limit";
  if (r.confidence != Confidence::kNo && !(r.checks.signature && r.checks.markerAtStart && r.size >= kBlock)) {
    return testing::AssertionFailure() << "a confidence without its checks";
  }
  if (r.confidence == Confidence::kYes && !(r.findings.items.empty() || r.checks.recordsParse)) {
    return testing::AssertionFailure() << "yes with damage";
  }
  int64_t last = 0;
  for (const convert::Warning &w : r.findings.items) {
    if (w.kind != "damage" && w.kind != "note" && w.kind != "limit")
      return testing::AssertionFailure() << "kind " << w.kind;
    const int64_t at = w.streamOffset < 0 ? INT64_MAX : w.streamOffset;
    if (at < last) return testing::AssertionFailure() << "findings out of stream order";
    last = at;
  }
  const std::string json = jsonOf(r, "x");
  if (json.empty() || json.back() != '\n' || json.find('\n') != json.size() - 1) {
    return testing::AssertionFailure() << "not one JSON line";
  }
  return testing::AssertionSuccess();
}

Bytes randomBytes(std::mt19937 &random, size_t n) {
  Bytes out(n);
  for (uint8_t &b : out) b = static_cast<uint8_t>(random());
  return out;
}

// The cheap screening before a batch plans says "no" exactly where the whole walk does.
testing::AssertionResult screenAgrees(const Bytes &file, const InfoReport &report) {
  host::MemoryFile memory(file);
  const bool no = convert::screenFile(memory.file(), file.size()) == Confidence::kNo;
  if (no == (report.confidence == Confidence::kNo)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "screening says " << (no ? "no" : "not no") << ", the walk "
                                     << convert::confidenceWord(report.confidence);
}

TEST(InfoHostile, RandomBytes) {
  std::mt19937 random(2024);
  for (int i = 0; i < 200; ++i) {
    Bytes file = randomBytes(random, random() % 20000);
    if (i % 2 == 0 && file.size() >= 2) {  // half of them with the signature
      file[0] = 0x1A;
      file[1] = 0x53;
    }
    SCOPED_TRACE(i);
    const InfoReport report = inspectBytes(file);
    EXPECT_TRUE(wellFormed(report));
    EXPECT_TRUE(screenAgrees(file, report));
    EXPECT_EQ(report.size, file.size());
    EXPECT_TRUE(sameStream(file));
  }
}

// Hosts that fail, that claim more bytes than they give, or a size that is not the file's.
TEST(InfoHostile, HostsThatMisbehave) {
  const Bytes file = packed(sampleRecords());
  {
    host::MemoryFile failing(file);
    failing.fails = [](host::MemoryFile::Op) { return true; };
    const InfoReport report = convert::inspect(failing.file(), file.size());
    EXPECT_TRUE(wellFormed(report));
    EXPECT_EQ(report.confidence, Confidence::kNo);
  }
  {
    host::MemoryFile lying(file);
    lying.delivers = [](uint32_t wanted, uint32_t) { return wanted; };
    EXPECT_TRUE(wellFormed(convert::inspect(lying.file(), file.size() + 100000)));
  }
  {
    host::MemoryFile memory(file);
    const InfoReport longer = convert::inspect(memory.file(), file.size() * 3);
    EXPECT_TRUE(wellFormed(longer));
    EXPECT_EQ(longer.contents.endRecord, true);
    const InfoReport shorter = convert::inspect(memory.file(), 700);
    EXPECT_TRUE(wellFormed(shorter));
    EXPECT_EQ(shorter.confidence, Confidence::kProbably);
  }
  EXPECT_EQ(convert::inspect(nullptr, 4096).confidence, Confidence::kNo);
}

// A document of several shuffled blocks with every kind of record, cut at each of its bytes.
TEST(InfoHostile, CutAtEveryByte) {
  Records r = sampleRecords();
  Bytes bytes = r.bytes();
  bytes.resize(bytes.size() - 2);
  Records more;
  more.raw(bytes).record(9, Bytes(300, 0xF5));
  for (int i = 0; i < 40; ++i) more.text("line of text\x11", 0x20).pairs("pairs", 0x40);
  more.end();
  const Bytes file = writer::pack(more.bytes(), {253, 8}).file;
  ASSERT_GT(file.size(), 5 * kBlock);
  ASSERT_EQ(inspectBytes(file).confidence, Confidence::kYes);
  for (size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    const InfoReport report = inspectBytes(cut);
    ASSERT_TRUE(wellFormed(report));
    ASSERT_TRUE(screenAgrees(cut, report));
    ASSERT_NE(report.confidence, Confidence::kYes);
    if (size % 7 == 0) {
      ASSERT_TRUE(sameStream(cut));
    }
  }
}

TEST(InfoHostile, RandomChangesToADocument) {
  Records r = sampleRecords();
  for (int i = 0; i < 30; ++i) r.text("some text\x11", 0x10);
  const Bytes file = writer::pack(r.bytes(), {253, 5}).file;
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    Bytes changed = file;
    for (uint32_t n = 1 + random() % 8; n != 0; --n)
      changed[random() % changed.size()] = static_cast<uint8_t>(random());
    SCOPED_TRACE(i);
    const InfoReport report = inspectBytes(changed);
    ASSERT_TRUE(wellFormed(report));
    ASSERT_TRUE(screenAgrees(changed, report));
    ASSERT_TRUE(sameStream(changed));
  }
}

// Every IndexPage continues and lists block 1 on all 253 entries; block 1 holds a body start and
// a record that skips the rest of the block, so that the record walk reads on and on.
void repeatingChain(uint64_t at, uint8_t *out, uint32_t n) {
  static const Bytes block = [] {
    Bytes b = Records().bodyStart().record(2, Bytes(kBlock - 8, 'x')).bytes();
    b.resize(kBlock);
    return b;
  }();
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t p = at + i;
    const uint64_t inPage = p % kPage;
    if (inPage < kBlock) {
      out[i] = inPage == 0 ? 0x1A : inPage == 1 ? 0x53 : inPage == 2 ? 1 : inPage >= 6 && inPage % 2 == 0 ? 1 : 0;
    } else {
      out[i] = block[p % kBlock];
    }
  }
}

// The default limit is the smaller of an absolute count and four times the bytes of the blocks
// the chain names (its IndexBlocks and its distinct data blocks): a long chain that relists one
// block stops at the count, a short one at the multiple; a given limit replaces both. Stopping
// there is no damage.
TEST(InfoHostile, AChainOfRepeatedBlocksEndsAtTheLimit) {
  struct Case {
    uint32_t pages;
    uint64_t maxStream;
    uint64_t expected;
    const char *says;
  };
  const Case cases[] = {
      {32768, SAMNA_STREAM_DEFAULT, kStreamLimit, "the most one document is read for by default"},
      {100, SAMNA_STREAM_DEFAULT, 4 * (100 + 1) * kBlock, "4 times the 51,712 bytes of the blocks"},
      {100, 10000, 10000, "the stream limit given"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pages);
    GeneratedFile file(uint64_t{c.pages} * kPage, repeatingChain);
    const convert::info::StreamLimit limit =
        convert::info::streamLimit(c.maxStream, convert::info::measureChain(file.file(), file.size));
    const InfoReport report = convert::inspect(file.file(), file.size, limit);
    EXPECT_TRUE(wellFormed(report));
    EXPECT_TRUE(report.limited);
    EXPECT_EQ(report.contents.streamBytes, c.expected);
    EXPECT_EQ(report.confidence, Confidence::kProbably);
    ASSERT_FALSE(report.findings.items.empty());
    const convert::Warning &last = report.findings.items.back();
    EXPECT_EQ(last.kind, "limit");
    EXPECT_NE(last.message.find(c.says), std::string::npos) << last.message;
    EXPECT_EQ(last.streamOffset, static_cast<int64_t>(c.expected));
    for (const convert::Warning &w : report.findings.items) EXPECT_NE(w.kind, "damage") << w.message;
  }
}

}  // namespace
}  // namespace samna::test
