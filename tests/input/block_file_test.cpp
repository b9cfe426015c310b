// SPDX-License-Identifier: BSD-2-Clause
// The plain routines over a BlockFile: VwBlockRead, VwBlockSeek, VwBlockTell, VwBlockClose, the
// arguments they hand the host and what they make of its answers; and a BlockFile that is
// missing or has empty operation slots, which answers as a host whose every call fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "input/charfile.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

// A BlockFile that keeps the arguments of its last call and answers as it is told.
struct ScriptedFile {
  BlockFile ops;  // first: the BlockFile pointer is the ScriptedFile pointer

  int32_t result = 0;
  uint32_t storeCount = 0;     // what read stores as its count
  uint32_t storePosition = 0;  // what tell stores
  int calls = 0;
  BlockFile *seenFile = nullptr;
  void *seenBuffer = nullptr;
  uint32_t seenWanted = 0, seenWhence = 0;
  int32_t seenOffset = 0;

  ScriptedFile() : ops{} {
    ops.close = close;
    ops.read = read;
    ops.seek = seek;
    ops.tell = tell;
  }
  BlockFile *file() { return &ops; }

  static ScriptedFile *of(BlockFile *file) {
    ScriptedFile *s = reinterpret_cast<ScriptedFile *>(file);
    ++s->calls;
    s->seenFile = file;
    return s;
  }
  static int32_t close(BlockFile *file) { return of(file)->result; }
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
    ScriptedFile *s = of(file);
    s->seenBuffer = buffer;
    s->seenWanted = wanted;
    *got = s->storeCount;
    return s->result;
  }
  static int32_t seek(BlockFile *file, uint32_t whence, int32_t offset) {
    ScriptedFile *s = of(file);
    s->seenWhence = whence;
    s->seenOffset = offset;
    return s->result;
  }
  static int32_t tell(BlockFile *file, uint32_t *position) {
    ScriptedFile *s = of(file);
    *position = s->storePosition;
    return s->result;
  }
};

// ---- VwBlockRead -----------------------------------------------------------------------------

struct ReadCase {
  uint16_t size;
  int32_t hostResult;
  uint32_t hostCount;
  int32_t result;
  uint16_t stored;
};

void PrintTo(const ReadCase &c, std::ostream *out) {
  *out << "size " << c.size << ", read answers " << c.hostResult << " with count " << c.hostCount;
}

class BlockRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BlockRead, WidensTheSizeAndStoresTheLow16BitsOfTheCount) {
  const ReadCase &c = GetParam();
  ScriptedFile s;
  s.result = c.hostResult;
  s.storeCount = c.hostCount;
  uint8_t buffer[4];
  uint16_t count = 0xAAAA;
  EXPECT_EQ(VwBlockRead(s.file(), buffer, c.size, &count), c.result);
  EXPECT_EQ(count, c.stored);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.seenFile, s.file());
  EXPECT_EQ(s.seenBuffer, buffer);
  EXPECT_EQ(s.seenWanted, uint32_t{c.size});
}

INSTANTIATE_TEST_SUITE_P(Answers, BlockRead,
                         ::testing::Values(ReadCase{100, 0, 100, 0, 100}, ReadCase{100, 0, 0, 0, 0},
                                           ReadCase{0xFFFF, 0, 0xFFFF, 0, 0xFFFF},  // not sign-extended
                                           ReadCase{0x8000, 0, 0x8000, 0, 0x8000},
                                           ReadCase{10, 0, 0x10005, 0, 5},  // a count past 16 bits
                                           ReadCase{10, -1, 7, -1, 7},      // stored on an error too
                                           ReadCase{10, 1, 0, -1, 0}, ReadCase{10, 0x7FFFFFFF, 3, -1, 3}));

// ---- VwBlockSeek -----------------------------------------------------------------------------

struct SeekCase {
  int32_t offset;
  uint16_t whence;
  int32_t hostResult;
  int32_t result;
};

void PrintTo(const SeekCase &c, std::ostream *out) {
  *out << "offset " << c.offset << " whence " << c.whence << ", seek answers " << c.hostResult;
}

class BlockSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(BlockSeek, PassesWhenceBeforeOffsetAndAnyErrorAsMinusOne) {
  const SeekCase &c = GetParam();
  ScriptedFile s;
  s.result = c.hostResult;
  EXPECT_EQ(VwBlockSeek(s.file(), c.offset, c.whence), c.result);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.seenFile, s.file());
  EXPECT_EQ(s.seenWhence, uint32_t{c.whence});
  EXPECT_EQ(s.seenOffset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Answers, BlockSeek,
                         ::testing::Values(SeekCase{100, 0, 0, 0}, SeekCase{2, 0, 0, 0}, SeekCase{0, 2, 0, 0},
                                           SeekCase{-5, 2, 0, 0}, SeekCase{7, 1, 0, 0},
                                           SeekCase{7, 0xFFFF, 0, 0},  // whence widened unsigned
                                           SeekCase{INT32_MIN, 0, 0, 0}, SeekCase{1, 0, -1, -1},
                                           SeekCase{1, 0, 3, -1}));

// ---- VwBlockTell -----------------------------------------------------------------------------

struct TellCase {
  int32_t hostResult;
  uint32_t position;
  int32_t result;
};

void PrintTo(const TellCase &c, std::ostream *out) { *out << "tell answers " << c.hostResult << " at " << c.position; }

class BlockTell : public ::testing::TestWithParam<TellCase> {};

TEST_P(BlockTell, GivesThePositionToldOrMinusOne) {
  ScriptedFile s;
  s.result = GetParam().hostResult;
  s.storePosition = GetParam().position;
  EXPECT_EQ(VwBlockTell(s.file()), GetParam().result);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.seenFile, s.file());
}

INSTANTIATE_TEST_SUITE_P(Answers, BlockTell,
                         ::testing::Values(TellCase{0, 0, 0}, TellCase{0, 1234, 1234},
                                           TellCase{0, 0x7FFFFFFF, 0x7FFFFFFF}, TellCase{0, 0x80000000u, INT32_MIN},
                                           TellCase{0, 0xFFFFFFFFu, -1},  // indistinguishable from the failure
                                           TellCase{-1, 1234, -1}, TellCase{2, 1234, -1}));

// ---- VwBlockClose ----------------------------------------------------------------------------

TEST(BlockClose, ClosesOnceAndGivesZeroWhateverCloseGives) {
  for (int32_t hostResult : {0, -1, 9}) {
    SCOPED_TRACE(hostResult);
    ScriptedFile s;
    s.result = hostResult;
    EXPECT_EQ(VwBlockClose(s.file()), 0);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.seenFile, s.file());
  }
}

// ---- Missing files and empty slots -----------------------------------------------------------

// The plain routines over a BlockFile that is null, or whose slots are all null.
TEST(BlockMissingOperations, AnswerAsHostErrors) {
  BlockFile empty{};
  for (BlockFile *file : {static_cast<BlockFile *>(nullptr), &empty}) {
    SCOPED_TRACE(file == nullptr ? "null file" : "null slots");
    uint8_t buffer[4];
    uint16_t count = 0xAAAA;
    EXPECT_EQ(VwBlockRead(file, buffer, sizeof buffer, &count), -1);
    EXPECT_EQ(count, 0);  // nothing was read
    EXPECT_EQ(VwBlockSeek(file, 0, VW_SEEK_SET), -1);
    EXPECT_EQ(VwBlockTell(file), -1);
    EXPECT_EQ(VwBlockClose(file), 0);
  }
}

// A CharFile over such a file: every byte is end of data, a seek out of the buffer or from the
// end fails, and releasing hands back the same (null or empty) file.
TEST(BlockMissingOperations, CharFileOverThemReadsNothing) {
  BlockFile empty{};
  for (BlockFile *file : {static_cast<BlockFile *>(nullptr), &empty}) {
    SCOPED_TRACE(file == nullptr ? "null file" : "null slots");
    CharFile *f = VwBlockToChar(file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(VwCharGet(f), -1);
    EXPECT_EQ(vxfilbuf(f), -1);
    EXPECT_EQ(VwCharTell(f), 1u);
    EXPECT_EQ(VwCharSeek(f, 100, VW_SEEK_SET), -1);
    EXPECT_EQ(VwCharTell(f), 100u);
    EXPECT_EQ(VwCharSeek(f, 0, VW_SEEK_END), -1);
    EXPECT_EQ(VwCharTell(f), 100u);
    EXPECT_EQ(VwCharGet(f), -1);
    EXPECT_EQ(VwCharToBlock(f), file);
  }
}

// Only the slot that is empty fails; the others are still called.
TEST(BlockMissingOperations, EachEmptySlotFailsOnItsOwn) {
  std::vector<uint8_t> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
  host::MemoryFile memory(bytes);
  BlockFile *file = memory.file();
  CharFile *f = VwBlockToChar(file);
  ASSERT_NE(f, nullptr);
  const auto tell = file->tell;
  const auto seek = file->seek;

  {
    SCOPED_TRACE("no tell");
    file->tell = nullptr;
    memory.position = 700;
    EXPECT_EQ(VwCharGet(f), bytes[0]);  // a refill that cannot tell seeks to base
    EXPECT_EQ(memory.counts.seeks, 1u);
    EXPECT_EQ(memory.counts.reads, 1u);
    // From the end needs a tell; the host's seek has already moved the file to 2990.
    EXPECT_EQ(VwCharSeek(f, 0u - 10u, VW_SEEK_END), -1);
    EXPECT_EQ(memory.position, 2990u);
    EXPECT_EQ(VwCharTell(f), 1u);  // unchanged
    EXPECT_EQ(VwBlockTell(file), -1);
    file->tell = tell;
  }
  {
    SCOPED_TRACE("no seek");
    file->seek = nullptr;
    EXPECT_EQ(VwBlockSeek(file, 0, VW_SEEK_SET), -1);
    EXPECT_EQ(VwCharSeek(f, 2500, VW_SEEK_SET), -1);
    EXPECT_EQ(VwCharTell(f), 2500u);
    // The refill cannot move the file from 2990 to base 2500 and reads where it stands.
    EXPECT_EQ(VwCharGet(f), bytes[2990]);
    EXPECT_EQ(f->filled, 10u);
    EXPECT_EQ(memory.counts.tells, 1u);
    file->seek = seek;
  }
  {
    SCOPED_TRACE("no read");
    file->read = nullptr;
    ASSERT_EQ(VwCharSeek(f, 0, VW_SEEK_SET), 0);
    EXPECT_EQ(VwCharGet(f), -1);
    EXPECT_EQ(f->filled, 0u);
    uint8_t buffer[4];
    uint16_t count = 0xAAAA;
    EXPECT_EQ(VwBlockRead(file, buffer, sizeof buffer, &count), -1);
    EXPECT_EQ(count, 0);
  }
  {
    SCOPED_TRACE("no close");
    file->close = nullptr;
    EXPECT_EQ(VwBlockClose(file), 0);
    EXPECT_EQ(memory.counts.closes, 0u);
  }
  EXPECT_EQ(VwCharToBlock(f), file);
}

}  // namespace
}  // namespace samna::test
