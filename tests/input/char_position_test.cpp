// SPDX-License-Identifier: BSD-2-Clause
// Telling and setting a CharFile's position: VwCharTell and VwCharSeek, watched through the
// host calls they make, and a script of reads and seeks run once for every host call that can
// fail in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "traced_file.h"

namespace samna::test {
namespace {

using host::MemoryFile;

// ---- Seeking from a buffer that holds bytes 2048..4095 of a 6000-byte file -----------------

struct SeekCase {
  const char *name;
  uint32_t offset;
  int16_t whence;
  uint32_t told;      // VwCharTell after the seek
  int32_t nextAt;     // the file position of the next byte taken, -1 for end of data
  const char *calls;  // host calls of the seek and of taking that byte
};

void PrintTo(const SeekCase &c, std::ostream *out) { *out << c.name; }

class CharSeekCases : public ::testing::TestWithParam<SeekCase> {};

TEST_P(CharSeekCases, MovesInsideTheBufferWithoutTheHostAndEmptiesItOtherwise) {
  const SeekCase &c = GetParam();
  Buffered b(numbered(6000));
  b.expectBytes(0, 2048 + 5);
  ASSERT_EQ(b.f->base, 2048u);
  ASSERT_EQ(VwCharTell(b.f), 2053u);
  b.traced.calls();

  EXPECT_EQ(VwCharSeek(b.f, c.offset, c.whence), 0);
  EXPECT_EQ(VwCharTell(b.f), c.told);
  const int32_t expected = c.nextAt < 0 ? -1 : b.traced.memory.bytes().at(c.nextAt);
  EXPECT_EQ(VwCharGet(b.f), expected);
  EXPECT_EQ(VwCharTell(b.f), c.told + 1);
  EXPECT_EQ(b.traced.calls(), c.calls);
}

constexpr uint32_t back(uint32_t distance) { return 0u - distance; }

INSTANTIATE_TEST_SUITE_P(
    Seeks, CharSeekCases,
    ::testing::Values(
        SeekCase{"SetInsideBuffer", 2058, VW_SEEK_SET, 2058, 2058, ""},
        SeekCase{"SetBufferStart", 2048, VW_SEEK_SET, 2048, 2048, ""},
        SeekCase{"SetLastBufferedByte", 4095, VW_SEEK_SET, 4095, 4095, ""},
        SeekCase{"SetJustPastBuffer", 4096, VW_SEEK_SET, 4096, 4096,
                 "seek 0 4096 -> ok\ntell -> 4096\nread 2048 -> 1904\n"},
        SeekCase{"SetJustBeforeBuffer", 2047, VW_SEEK_SET, 2047, 2047,
                 "seek 0 2047 -> ok\ntell -> 2047\nread 2048 -> 2048\n"},
        SeekCase{"SetFileStart", 0, VW_SEEK_SET, 0, 0, "seek 0 0 -> ok\ntell -> 0\nread 2048 -> 2048\n"},
        SeekCase{"SetPastFileEnd", 10000, VW_SEEK_SET, 10000, -1,
                 "seek 0 10000 -> ok\ntell -> 10000\nread 2048 -> 0\n"},
        SeekCase{"CurZero", 0, VW_SEEK_CUR, 2053, 2053, ""},
        SeekCase{"CurOneBack", back(1), VW_SEEK_CUR, 2052, 2052, ""},
        SeekCase{"CurForward", 10, VW_SEEK_CUR, 2063, 2063, ""},
        SeekCase{"CurBackOutOfBuffer", back(6), VW_SEEK_CUR, 2047, 2047,
                 "seek 0 2047 -> ok\ntell -> 2047\nread 2048 -> 2048\n"},
        SeekCase{"CurForwardOutOfBuffer", 2043, VW_SEEK_CUR, 4096, 4096,
                 "seek 0 4096 -> ok\ntell -> 4096\nread 2048 -> 1904\n"},
        SeekCase{"WhenceThreeActsAsSet", 2058, 3, 2058, 2058, ""},
        SeekCase{"WhenceMinusOneActsAsSet", 100, -1, 100, 100, "seek 0 100 -> ok\ntell -> 100\nread 2048 -> 2048\n"},
        SeekCase{"WhenceLargeActsAsSet", 5000, 0x7FFF, 5000, 5000,
                 "seek 0 5000 -> ok\ntell -> 5000\nread 2048 -> 1000\n"},
        SeekCase{"EndIntoBuffer", back(3000), VW_SEEK_END, 3000, 3000, "seek 2 -3000 -> ok\ntell -> 3000\n"},
        SeekCase{"EndToBufferEnd", back(1904), VW_SEEK_END, 4096, 4096,
                 "seek 2 -1904 -> ok\ntell -> 4096\nseek 0 4096 -> ok\ntell -> 4096\n"
                 "read 2048 -> 1904\n"},
        SeekCase{"EndToFileEnd", 0, VW_SEEK_END, 6000, -1,
                 "seek 2 0 -> ok\ntell -> 6000\nseek 0 6000 -> ok\ntell -> 6000\nread 2048 -> 0\n"},
        SeekCase{"EndToFileStart", back(6000), VW_SEEK_END, 0, 0,
                 "seek 2 -6000 -> ok\ntell -> 0\nseek 0 0 -> ok\ntell -> 0\nread 2048 -> 2048\n"}),
    [](const ::testing::TestParamInfo<SeekCase> &info) { return std::string(info.param.name); });

// ---- End of data and the edges of 32-bit positions -------------------------------------------

TEST(CharSeek, LeavesTheEndOfDataState) {
  Buffered b(numbered(100));
  b.expectBytes(0, 100);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(VwCharGet(b.f), -1);
  ASSERT_EQ(VwCharTell(b.f), 103u);
  b.traced.calls();

  // Staying put from the end state lands on the told position with an empty buffer.
  EXPECT_EQ(VwCharSeek(b.f, 0, VW_SEEK_CUR), 0);
  EXPECT_EQ(b.traced.calls(), "seek 0 103 -> ok\n");
  EXPECT_EQ(b.f->base, 103u);
  EXPECT_EQ(b.f->filled, 0u);
  EXPECT_EQ(b.f->avail, 0);
  EXPECT_EQ(VwCharTell(b.f), 103u);

  EXPECT_EQ(VwCharSeek(b.f, 50, VW_SEEK_SET), 0);
  b.expectBytes(50, 50);
  EXPECT_EQ(b.traced.calls(), "seek 0 50 -> ok\ntell -> 50\nread 2048 -> 50\n");
  EXPECT_EQ(VwCharGet(b.f), -1);
  EXPECT_EQ(VwCharTell(b.f), 101u);
}

// A file of 2^32 + 4096 bytes that exists only as a rule, so that a buffer can straddle the
// largest 32-bit position. Counts the host calls it answers.
class HugeFile {
 public:
  static constexpr uint64_t kSize = (uint64_t{1} << 32) + 4096;
  static uint8_t byteAt(uint64_t p) { return static_cast<uint8_t>(p ^ (p >> 8) ^ (p >> 32)); }

  HugeFile() {
    self_.ops.read = read;
    self_.ops.seek = seek;
    self_.ops.tell = tell;
    self_.owner = this;
  }
  HugeFile(const HugeFile &) = delete;
  HugeFile &operator=(const HugeFile &) = delete;
  BlockFile *file() { return &self_.ops; }

  uint64_t position = 0;
  int calls = 0;

 private:
  struct Self {
    BlockFile ops;
    HugeFile *owner;
  };
  static HugeFile *of(BlockFile *file) { return reinterpret_cast<Self *>(file)->owner; }
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
    HugeFile *h = of(file);
    ++h->calls;
    const uint64_t n = h->position < kSize ? std::min<uint64_t>(wanted, kSize - h->position) : 0;
    auto *out = static_cast<uint8_t *>(buffer);
    for (uint64_t i = 0; i < n; ++i) out[i] = byteAt(h->position + i);
    h->position += n;
    *got = static_cast<uint32_t>(n);
    return 0;
  }
  static int32_t seek(BlockFile *file, uint32_t /*whence*/, int32_t offset) {
    ++of(file)->calls;
    of(file)->position = static_cast<uint32_t>(offset);
    return 0;
  }
  static int32_t tell(BlockFile *file, uint32_t *position) {
    ++of(file)->calls;
    *position = static_cast<uint32_t>(of(file)->position);
    return 0;
  }

  Self self_{};
};

TEST(CharSeek, BufferAcrossTheLargest32BitPositionStillHoldsItsBytes) {
  HugeFile huge;
  CharFile *f = VwBlockToChar(huge.file());
  ASSERT_NE(f, nullptr);
  constexpr uint32_t kBase = 0xFFFFFF00u;
  ASSERT_EQ(VwCharSeek(f, kBase, VW_SEEK_SET), 0);
  ASSERT_EQ(VwCharGet(f), HugeFile::byteAt(kBase));
  ASSERT_EQ(f->base, kBase);
  ASSERT_EQ(f->filled, 2048u);
  huge.calls = 0;

  // base + filled wraps past 2^32; the target is still found among the buffered bytes.
  EXPECT_EQ(VwCharSeek(f, 0xFFFFFFF0u, VW_SEEK_SET), 0);
  EXPECT_EQ(huge.calls, 0);
  EXPECT_EQ(VwCharTell(f), 0xFFFFFFF0u);
  for (uint64_t p = 0xFFFFFFF0u; p < 0x100000010u; ++p) ASSERT_EQ(VwCharGet(f), HugeFile::byteAt(p));
  EXPECT_EQ(VwCharTell(f), 0x10u);  // formed modulo 2^32
  EXPECT_EQ(huge.calls, 0);

  // A small target lies below base: the buffer is emptied.
  EXPECT_EQ(VwCharSeek(f, 0x10u, VW_SEEK_SET), 0);
  EXPECT_EQ(huge.calls, 1);
  EXPECT_EQ(f->filled, 0u);
  EXPECT_EQ(f->base, 0x10u);
  EXPECT_EQ(VwCharGet(f), HugeFile::byteAt(0x10));
  VwCharToBlock(f);
}

// ---- A script of reads and seeks, with one host call failing ---------------------------------

// The script, over a 6000-byte file:
//   take a byte; seek to 3000; take a byte; seek to 1000 before the end (5000, inside the buffer
//   that now holds 3000..5047); move 47 on (5047); take a byte; take a byte (refill at 5048, with
//   the host file standing at 5000 where the whence-2 seek left it).
// Every step writes a line after the host calls it made: "get <value> @<tell>" or
// "charseek <offset> <whence> = <result> @<tell>".
std::string runScript(Buffered &b) {
  const auto get = [&b] {
    const int32_t value = VwCharGet(b.f);
    b.traced.note("get " + std::to_string(value) + " @" + std::to_string(VwCharTell(b.f)));
  };
  const auto seek = [&b](uint32_t offset, int16_t whence) {
    const int32_t result = VwCharSeek(b.f, offset, whence);
    b.traced.note("charseek " + std::to_string(offset) + " " + std::to_string(whence) + " = " + std::to_string(result) +
                  " @" + std::to_string(VwCharTell(b.f)));
  };
  get();
  seek(3000, VW_SEEK_SET);
  get();
  seek(back(1000), VW_SEEK_END);
  seek(47, VW_SEEK_CUR);
  get();
  get();
  return b.traced.calls();
}

struct FaultCase {
  std::string name;
  MemoryFile::Op op;
  uint32_t n;  // the n-th call of op fails; 0: none does
  std::string log;
};

std::vector<FaultCase> faultCases() {
  const std::vector<uint8_t> bytes = numbered(6000);
  const auto got = [&bytes](uint32_t at, uint32_t told) {
    return "get " + std::to_string(bytes.at(at)) + " @" + std::to_string(told) + "\n";
  };
  const auto end = [](uint32_t told) { return "get -1 @" + std::to_string(told) + "\n"; };
  using Op = MemoryFile::Op;

  // The steps as they go when every host call succeeds.
  const std::string a = "tell -> 0\nread 2048 -> 2048\n" + got(0, 1);
  const std::string b = "seek 0 3000 -> ok\ncharseek 3000 0 = 0 @3000\n";
  const std::string c = "tell -> 3000\nread 2048 -> 2048\n" + got(3000, 3001);
  const std::string d = "seek 2 -1000 -> ok\ntell -> 5000\ncharseek 4294966296 2 = 0 @5000\n";
  const std::string e = "charseek 47 1 = 0 @5047\n";
  const std::string f = got(5047, 5048);
  const std::string g = "tell -> 5000\nseek 0 5048 -> ok\nread 2048 -> 952\n" + got(5048, 5049);
  // A whence-2 seek that failed left the CharFile as it was, at 3001.
  const std::string afterFailedEnd = "charseek 47 1 = 0 @3048\n" + got(3048, 3049) + got(3049, 3050);

  return {
      {"NoFault", Op::kRead, 0, a + b + c + d + e + f + g},
      // A refill whose tell fails seeks to base.
      {"FirstRefillTell", Op::kTell, 1,
       "tell -> error\nseek 0 0 -> ok\nread 2048 -> 2048\n" + got(0, 1) + b + c + d + e + f + g},
      {"RefillTellAfterSeek", Op::kTell, 2,
       a + b + "tell -> error\nseek 0 3000 -> ok\nread 2048 -> 2048\n" + got(3000, 3001) + d + e + f + g},
      {"TellOfEndSeek", Op::kTell, 3,
       a + b + c + "seek 2 -1000 -> ok\ntell -> error\ncharseek 4294966296 2 = -1 @3001\n" + afterFailedEnd},
      {"RefillTellAfterEndSeek", Op::kTell, 4,
       a + b + c + d + e + f + "tell -> error\nseek 0 5048 -> ok\nread 2048 -> 952\n" + got(5048, 5049)},
      // base holds the target of a failed seek; the next refill puts the file there.
      {"SeekOutOfBuffer", Op::kSeek, 1,
       a + "seek 0 3000 -> error\ncharseek 3000 0 = -1 @3000\n" +
           "tell -> 2048\nseek 0 3000 -> ok\nread 2048 -> 2048\n" + got(3000, 3001) + d + e + f + g},
      {"EndSeek", Op::kSeek, 2,
       a + b + c + "seek 2 -1000 -> error\ncharseek 4294966296 2 = -1 @3001\n" + afterFailedEnd},
      // Not examined: the read takes place where the file stands (5000), under base 5048.
      {"RefillSeek", Op::kSeek, 3,
       a + b + c + d + e + f + "tell -> 5000\nseek 0 5048 -> error\nread 2048 -> 1000\n" + got(5000, 5049)},
      {"FirstRead", Op::kRead, 1, "tell -> 0\nread 2048 -> error\n" + end(1) + b + c + d + e + f + g},
      // With the buffer empty, the whence-2 target and the move after it leave the buffer.
      {"ReadAfterSeek", Op::kRead, 2,
       a + b + "tell -> 3000\nread 2048 -> error\n" + end(3001) +
           "seek 2 -1000 -> ok\ntell -> 5000\nseek 0 5000 -> ok\ncharseek 4294966296 2 = 0 @5000\n" +
           "seek 0 5047 -> ok\ncharseek 47 1 = 0 @5047\n" + "tell -> 5047\nread 2048 -> 953\n" + got(5047, 5048) +
           got(5048, 5049)},
      {"ReadAfterEndSeek", Op::kRead, 3,
       a + b + c + d + e + f + "tell -> 5000\nseek 0 5048 -> ok\nread 2048 -> error\n" + end(5049)},
  };
}

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class CharHostFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CharHostFaults, OneFailingCallChangesOnlyWhatItMust) {
  Buffered b(numbered(6000));
  b.traced.failCall(GetParam().op, GetParam().n);
  EXPECT_EQ(runScript(b), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Script, CharHostFaults, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

}  // namespace
}  // namespace samna::test
