// Creating and releasing a CharFile (VwBlockToChar, VwCharToBlock), the byte layout of the
// records this subsystem shares with a host, and what happens when the CharFile cannot be
// allocated.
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

// BlockFile: seven operation slots, by position.
static_assert(offsetof(BlockFile, close) == 0 * sizeof(void *));
static_assert(offsetof(BlockFile, read) == 1 * sizeof(void *));
static_assert(offsetof(BlockFile, unused2) == 2 * sizeof(void *));
static_assert(offsetof(BlockFile, seek) == 3 * sizeof(void *));
static_assert(offsetof(BlockFile, tell) == 4 * sizeof(void *));
static_assert(offsetof(BlockFile, unused5) == 5 * sizeof(void *));
static_assert(offsetof(BlockFile, open) == 6 * sizeof(void *));
static_assert(sizeof(BlockFile) == 7 * sizeof(void *));

// RelatedSpec: the related file, then 256 bytes of name.
static_assert(offsetof(RelatedSpec, related) == 0);
static_assert(offsetof(RelatedSpec, name) == sizeof(void *));
static_assert(sizeof(RelatedSpec::name) == 256);
static_assert(sizeof(RelatedSpec) == sizeof(void *) + 256);

// ---- Failing the CharFile allocation ---------------------------------------------------------

// The library takes its CharFile with calloc. Outside the address sanitizer (which owns the
// allocator) this program puts its own calloc in front of the C library's so that a test can make
// that one allocation fail.
#if defined(__SANITIZE_ADDRESS__)
#define SAMNA_TEST_CALLOC_HOOK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAMNA_TEST_CALLOC_HOOK 0
#endif
#endif
#if !defined(SAMNA_TEST_CALLOC_HOOK) && defined(__GLIBC__)
#define SAMNA_TEST_CALLOC_HOOK 1
#endif
#if !defined(SAMNA_TEST_CALLOC_HOOK)
#define SAMNA_TEST_CALLOC_HOOK 0
#endif

namespace {
bool failCharFileAllocation = false;  // armed by a test; disarmed by the allocation it fails
}  // namespace

#if SAMNA_TEST_CALLOC_HOOK
extern "C" void *__libc_calloc(size_t count, size_t size);

extern "C" void *calloc(size_t count, size_t size) noexcept {
  if (failCharFileAllocation && count * size == sizeof(CharFile)) {
    failCharFileAllocation = false;
    return nullptr;
  }
  return __libc_calloc(count, size);
}
#endif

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
  EXPECT_EQ(memory.counts.reads + memory.counts.seeks + memory.counts.tells + memory.counts.closes,
            0u);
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

// ---- When the CharFile cannot be allocated ---------------------------------------------------

// A host open that hands out one MemoryFile; found through `opened` since open is not given the
// BlockFile it was taken from.
MemoryFile *opened = nullptr;

int32_t openHandsOut(BlockFile **out, int32_t /*kind*/, const void * /*what*/, int32_t /*one*/) {
  *out = opened->file();
  return 0;
}

TEST(CharFileAllocationFailure, BlockToCharGivesNullAndCharBlockOpenClosesTheNewFile) {
  if (!SAMNA_TEST_CALLOC_HOOK) {
    GTEST_SKIP() << "allocation failure cannot be injected under the address sanitizer";
  }
  MemoryFile related(std::vector<uint8_t>(10, 1));
  related.file()->open = openHandsOut;
  MemoryFile fresh(std::vector<uint8_t>(10, 2));
  opened = &fresh;

  failCharFileAllocation = true;
  EXPECT_EQ(VwBlockToChar(related.file()), nullptr);
  EXPECT_FALSE(failCharFileAllocation);

  CharFile *doc = VwBlockToChar(related.file());
  ASSERT_NE(doc, nullptr);
  failCharFileAllocation = true;
  EXPECT_EQ(VwCharBlockOpen(doc, "other.sam", 0), reinterpret_cast<CharFile *>(~uintptr_t{0}));
  EXPECT_FALSE(failCharFileAllocation);
  EXPECT_EQ(fresh.counts.closes, 1u);    // the file just opened is not left open
  EXPECT_EQ(related.counts.closes, 0u);  // the document's own file is
  EXPECT_EQ(VwCharGet(doc), 1);

  // With memory back, the same open succeeds.
  CharFile *other = VwCharBlockOpen(doc, "other.sam", 0);
  ASSERT_NE(other, reinterpret_cast<CharFile *>(~uintptr_t{0}));
  EXPECT_EQ(VwCharGet(other), 2);
  EXPECT_EQ(VwCharBlockClose(other), 0);
  EXPECT_EQ(fresh.counts.closes, 2u);
  VwCharToBlock(doc);
  opened = nullptr;
}

}  // namespace
}  // namespace samna::test
