// SPDX-License-Identifier: BSD-2-Clause
// The in-memory BlockFile the other tests stand on: what its read, seek and tell do, what they
// count, and how its faults and odd deliveries behave.
#include "samna_host/memory_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace samna::test {
namespace {

using host::MemoryFile;

TEST(MemoryFile, ReadsSeeksAndTellsLikeAFileAndCountsEachCall) {
  MemoryFile m(std::vector<uint8_t>{10, 11, 12, 13, 14});
  BlockFile *file = m.file();
  EXPECT_EQ(MemoryFile::of(file), &m);
  EXPECT_EQ(file->open, nullptr);

  uint8_t buf[8] = {};
  uint32_t got = 0xDEADBEEF;
  ASSERT_EQ(file->read(file, buf, 3, &got), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), (std::vector<uint8_t>{10, 11, 12}));
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 2u);  // short at the end
  EXPECT_EQ(buf[0], 13);
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);

  uint32_t position = 0;
  ASSERT_EQ(file->seek(file, VW_SEEK_END, -2), 0);
  ASSERT_EQ(file->tell(file, &position), 0);
  EXPECT_EQ(position, 3u);
  EXPECT_NE(file->seek(file, VW_SEEK_END, -6), 0);  // before the start
  EXPECT_EQ(m.position, 3u);
  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 1), 0);
  ASSERT_EQ(file->read(file, buf, 1, &got), 0);
  EXPECT_EQ(buf[0], 11);
  ASSERT_EQ(file->seek(file, 7, 100), 0);  // any other whence: from the start
  EXPECT_EQ(m.position, 100u);
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(file->close(file), 0);

  EXPECT_EQ(m.counts.reads, 5u);
  EXPECT_EQ(m.counts.seeks, 4u);
  EXPECT_EQ(m.counts.tells, 1u);
  EXPECT_EQ(m.counts.closes, 1u);
}

TEST(MemoryFile, FailingOperationsAreCountedAndMoveNothing) {
  MemoryFile m(std::vector<uint8_t>(100, 7));
  m.position = 40;
  m.fails = [](MemoryFile::Op) { return true; };
  BlockFile *file = m.file();
  uint8_t buf[8] = {};
  uint32_t got = 0, position = 0;
  EXPECT_NE(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_NE(file->seek(file, VW_SEEK_SET, 0), 0);
  EXPECT_NE(file->tell(file, &position), 0);
  EXPECT_EQ(m.position, 40u);
  EXPECT_EQ(m.counts.reads + m.counts.seeks + m.counts.tells, 3u);
}

// `delivers` can report any count; the copy never exceeds what was wanted or what remains.
TEST(MemoryFile, DeliveriesReportWhatTheyAreToldAndCopyOnlyWhatFits) {
  MemoryFile m(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
  m.delivers = [](uint32_t, uint32_t) { return 1000u; };
  BlockFile *file = m.file();
  uint8_t buf[4] = {0, 0, 0, 0};
  uint32_t got = 0;
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(m.position, 4u);
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 2), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(m.position, 6u);

  m.position = 0;
  m.delivers = [](uint32_t wanted, uint32_t remaining) { return std::min({wanted, remaining, 1u}); };
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(m.position, 1u);
}

}  // namespace
}  // namespace samna::test
