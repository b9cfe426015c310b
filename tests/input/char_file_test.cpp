// SPDX-License-Identifier: BSD-2-Clause
// Creating and releasing a CharFile (VwBlockToChar, VwCharToBlock) and the byte layout of the
// records this subsystem shares with a host. What happens when the CharFile cannot be allocated
// is tested in tests/allocation, a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "input/charfile.h"
#include "samna_host/memory_block.h"

// ---- Layout ----------------------------------------------------------------------------------

// CharFile: avail, filled, base, the 2048-byte buffer, then two pointers (offsets are checked
// beside the record itself).
static_assert(std::is_same_v<decltype(CharFile::avail), int16_t>);
static_assert(std::is_same_v<decltype(CharFile::filled), uint32_t>);
static_assert(std::is_same_v<decltype(CharFile::base), uint32_t>);
static_assert(sizeof(CharFile::buf) == 2048);
static_assert(sizeof(CharFile) == (sizeof(void *) == 8 ? 2080 : 2068));

// BlockFile: the two slots the filter never calls keep their positions too (the used ones are
// checked beside the context block).
static_assert(offsetof(BlockFile, unused2) == 2 * sizeof(void *));
static_assert(offsetof(BlockFile, unused5) == 5 * sizeof(void *));

// RelatedSpec: the related file, then 256 bytes of name.
static_assert(offsetof(RelatedSpec, related) == 0);
static_assert(offsetof(RelatedSpec, name) == sizeof(void *));
static_assert(sizeof(RelatedSpec::name) == 256);
static_assert(sizeof(RelatedSpec) == sizeof(void *) + 256);

namespace samna::test {
namespace {

using host::MemoryFile;

// ---- Creating and releasing ------------------------------------------------------------------

TEST(CharFileLife, NewCharFileIsEmptyAndHoldsItsBlockFile) {
  MemoryFile memory(std::vector<uint8_t>(10, 1));
  memory.position = 5;
  CharFile *f = VwBlockToChar(memory.file());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->avail, 0);
  EXPECT_EQ(f->filled, 0u);
  EXPECT_EQ(f->base, 0u);
  EXPECT_EQ(f->blockFile, memory.file());
  EXPECT_EQ(VwCharTell(f), 0u);
  // Releasing hands the file back without closing it, and neither step calls the host.
  EXPECT_EQ(VwCharToBlock(f), memory.file());
  EXPECT_EQ(memory.counts.reads + memory.counts.seeks + memory.counts.tells + memory.counts.closes, 0u);
  EXPECT_EQ(memory.position, 5u);
}

TEST(CharFileLife, EachCharFileIsItsOwn) {
  MemoryFile one(std::vector<uint8_t>{1, 2, 3});
  MemoryFile two(std::vector<uint8_t>{7, 8, 9});
  CharFile *a = VwBlockToChar(one.file());
  CharFile *b = VwBlockToChar(two.file());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(VwCharGet(a), 1);
  EXPECT_EQ(VwCharGet(b), 7);
  EXPECT_EQ(VwCharGet(a), 2);
  EXPECT_EQ(VwCharToBlock(a), one.file());
  EXPECT_EQ(VwCharGet(b), 8);
  EXPECT_EQ(VwCharToBlock(b), two.file());
}

}  // namespace
}  // namespace samna::test
