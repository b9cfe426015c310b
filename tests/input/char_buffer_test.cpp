// SPDX-License-Identifier: BSD-2-Clause
// Taking bytes from a CharFile: VwCharGet and the refill vxfilbuf, watched through the exact
// sequence of host calls each refill makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "traced_file.h"

namespace samna::test {
namespace {

using host::MemoryFile;

// ---- The first refill of a new CharFile --------------------------------------------------------

struct StartCase {
  uint64_t standsAt;
  const char *calls;
};

class CharFreshBuffer : public ::testing::TestWithParam<StartCase> {};

TEST_P(CharFreshBuffer, ReadsFromByteZeroWhereverTheFileStands) {
  Buffered b(numbered(3000));
  b.traced.memory.position = GetParam().standsAt;
  EXPECT_EQ(b.f->avail, 0);
  EXPECT_EQ(VwCharGet(b.f), b.traced.memory.bytes()[0]);
  EXPECT_EQ(b.traced.calls(), GetParam().calls);
  EXPECT_EQ(b.f->base, 0u);
  EXPECT_EQ(b.f->filled, 2048u);
  EXPECT_EQ(b.f->avail, 2047);
  EXPECT_EQ(b.f->next, b.f->buf + 1);
  EXPECT_EQ(VwCharTell(b.f), 1u);
}

INSTANTIATE_TEST_SUITE_P(Start, CharFreshBuffer,
                         ::testing::Values(StartCase{1000, "tell -> 1000\nseek 0 0 -> ok\nread 2048 -> 2048\n"},
                                           StartCase{0, "tell -> 0\nread 2048 -> 2048\n"}));

// ---- Ends of data ------------------------------------------------------------------------------

TEST(CharGet, EmptyFileGivesEndOfDataAndTellCountsTheRequests) {
  Buffered b({});
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(VwCharTell(b.f), 1u);
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(VwCharTell(b.f), 2u);
  // Every request at end of data tries a new refill at base.
  EXPECT_EQ(b.traced.calls(), "tell -> 0\nread 2048 -> 0\ntell -> 0\nread 2048 -> 0\n");
  EXPECT_EQ(b.f->filled, 0u);
  EXPECT_EQ(b.f->avail, -2);
}

TEST(CharGet, FileOneByteLongerThanTheBufferTakesTwoReads) {
  Buffered b(numbered(2049));
  b.expectBytes(0, 2048);
  EXPECT_EQ(b.traced.calls(), "tell -> 0\nread 2048 -> 2048\n");
  b.expectBytes(2048, 1);
  EXPECT_EQ(b.traced.calls(), "tell -> 2048\nread 2048 -> 1\n");
  EXPECT_EQ(b.f->base, 2048u);
  EXPECT_EQ(b.f->filled, 1u);
  EXPECT_EQ(b.f->avail, 0);
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(b.traced.calls(), "tell -> 2049\nread 2048 -> 0\n");
  EXPECT_EQ(VwCharTell(b.f), 2050u);
}

// avail stops at -32768; the position told stops with it, and a refill that finds data again
// (the file has grown) leaves the end state with the byte at base.
struct EndCase {
  int requests;
  int16_t avail;
  uint32_t told;

  friend void PrintTo(const EndCase &c, std::ostream *os) {
    *os << c.requests << " requests, avail " << c.avail << ", told " << c.told;
  }
};

class CharEndOfData : public ::testing::TestWithParam<EndCase> {};

TEST_P(CharEndOfData, AvailIsHeldAtItsFloorAndDataFoundAgainIsHandedOut) {
  Buffered b(numbered(10));
  b.expectBytes(0, 10);
  for (int i = 0; i < GetParam().requests; ++i) ASSERT_EQ(VwCharGet(b.f), -1) << "request " << i;
  EXPECT_EQ(b.f->avail, GetParam().avail);
  EXPECT_EQ(b.f->filled, 0u);
  EXPECT_EQ(b.f->base, 10u);
  EXPECT_EQ(VwCharTell(b.f), GetParam().told);
  b.traced.calls();

  b.traced.memory.setBytes(numbered(20));
  b.expectBytes(10, 1);
  EXPECT_EQ(b.traced.calls(), "tell -> 10\nread 2048 -> 10\n");
  EXPECT_EQ(b.f->avail, 9);
  EXPECT_EQ(VwCharTell(b.f), 11u);
  b.expectBytes(11, 9);
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(VwCharTell(b.f), 21u);
}

INSTANTIATE_TEST_SUITE_P(Requests, CharEndOfData,
                         ::testing::Values(EndCase{1, -1, 11}, EndCase{32767, -32767, 10 + 32767},
                                           EndCase{32768, -32768, 10 + 32768}, EndCase{40000, -32768, 10 + 32768}));

// ---- Host calls per buffer ---------------------------------------------------------------------

TEST(CharGet, EachBufferCostsOneTellAndOneRead) {
  Buffered b(numbered(3 * 2048 + 100));
  b.expectBytes(0, 3 * 2048 + 100);
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(b.traced.calls(),
            "tell -> 0\nread 2048 -> 2048\n"
            "tell -> 2048\nread 2048 -> 2048\n"
            "tell -> 4096\nread 2048 -> 2048\n"
            "tell -> 6144\nread 2048 -> 100\n"
            "tell -> 6244\nread 2048 -> 0\n");
}

TEST(CharGet, RefillPutsBackAFileMovedSinceTheLastRead) {
  Buffered b(numbered(5000));
  b.expectBytes(0, 2048);
  b.traced.calls();
  b.traced.memory.position = 5;
  b.expectBytes(2048, 1);
  EXPECT_EQ(b.traced.calls(), "tell -> 5\nseek 0 2048 -> ok\nread 2048 -> 2048\n");
}

TEST(CharGet, RefillCalledDirectlyStartsAFreshBufferPastTheOldOne) {
  Buffered b(numbered(5000));
  b.expectBytes(0, 5);
  EXPECT_EQ(vxfilbuf(b.f), b.traced.memory.bytes()[2048]);
  EXPECT_EQ(b.f->base, 2048u);
  EXPECT_EQ(VwCharTell(b.f), 2049u);
  b.expectBytes(2049, 10);
}

// ---- Reads that misbehave ----------------------------------------------------------------------

class CharShortReads : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CharShortReads, EveryByteArrivesInOrder) {
  const uint32_t chunk = GetParam();
  Buffered b(numbered(3000));
  b.traced.memory.delivers = [chunk](uint32_t wanted, uint32_t remaining) {
    return std::min({wanted, remaining, chunk});
  };
  b.expectBytes(0, 3000);
  EXPECT_EQ(VwCharGet(b.f), -1);
  const uint32_t refills = (3000 + chunk - 1) / chunk + 1;
  EXPECT_EQ(b.traced.memory.counts.reads, refills);
  EXPECT_EQ(b.traced.memory.counts.tells, refills);
  EXPECT_EQ(b.traced.memory.counts.seeks, 0u);
  EXPECT_EQ(VwCharTell(b.f), 3001u);
}

INSTANTIATE_TEST_SUITE_P(Chunks, CharShortReads, ::testing::Values(1u, 100u, 2047u));

// A host that reports more than it was asked for filled at most the buffer: the count is
// taken as 2048, and the byte after the buffer comes from the next read.
class CharOverReport : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CharOverReport, CountIsTakenAsTheBufferSize) {
  const uint32_t reported = GetParam();
  Buffered b(numbered(5000));
  b.traced.memory.delivers = [reported](uint32_t wanted, uint32_t remaining) {
    return remaining >= wanted ? reported : remaining;
  };
  b.expectBytes(0, 1);
  EXPECT_EQ(b.f->filled, 2048u);
  EXPECT_EQ(b.f->avail, 2047);
  b.expectBytes(1, 2047);
  EXPECT_EQ(b.traced.memory.counts.reads, 1u);
  b.expectBytes(2048, 5000 - 2048);
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(VwCharTell(b.f), 5001u);
}

INSTANTIATE_TEST_SUITE_P(Reported, CharOverReport, ::testing::Values(2049u, 32768u, 65536u + 5u, UINT32_MAX));

// A read error is end of data for the byte asked for; base already stands past the old buffer,
// so the next request reads again from the same place. The count a failing read leaves is
// never used.
class CharReadError : public ::testing::TestWithParam<int32_t> {};

TEST_P(CharReadError, GivesEndOfDataThenReadsAgainFromTheSamePlace) {
  Buffered b(numbered(5000));
  b.expectBytes(0, 2048);
  b.traced.calls();
  b.traced.readFault = GetParam();
  b.traced.readFaultCount = 100;
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(b.traced.calls(), "tell -> 2048\nread 2048 -> error\n");
  EXPECT_EQ(b.f->filled, 0u);
  EXPECT_EQ(b.f->base, 2048u);
  EXPECT_EQ(VwCharTell(b.f), 2049u);
  b.expectBytes(2048, 1);
  EXPECT_EQ(b.traced.calls(), "tell -> 2048\nread 2048 -> 2048\n");
  EXPECT_EQ(VwCharTell(b.f), 2049u);
  b.expectBytes(2049, 5000 - 2049);
}

INSTANTIATE_TEST_SUITE_P(Results, CharReadError, ::testing::Values(-1, 1, 7));

TEST(CharRefillFaults, FailedTellSeeksToBase) {
  for (uint64_t standsAt : {uint64_t{0}, uint64_t{1000}}) {
    SCOPED_TRACE(standsAt);
    Buffered b(numbered(3000));
    b.traced.memory.position = standsAt;
    b.traced.memory.fails = [](MemoryFile::Op op) { return op == MemoryFile::Op::kTell; };
    b.expectBytes(0, 1);
    EXPECT_EQ(b.traced.calls(), "tell -> error\nseek 0 0 -> ok\nread 2048 -> 2048\n");
  }
}

// A seek that fails inside a refill is not examined: the read takes place where the file stands.
TEST(CharRefillFaults, FailedSeekLeavesTheReadWhereTheFileStands) {
  Buffered b(numbered(3000));
  b.traced.memory.position = 1000;
  b.traced.memory.fails = [](MemoryFile::Op op) { return op == MemoryFile::Op::kSeek; };
  EXPECT_EQ(VwCharGet(b.f), b.traced.memory.bytes()[1000]);
  EXPECT_EQ(b.traced.calls(), "tell -> 1000\nseek 0 0 -> error\nread 2048 -> 2000\n");
  EXPECT_EQ(b.f->base, 0u);
  EXPECT_EQ(b.f->filled, 2000u);
}

}  // namespace
}  // namespace samna::test
