// What the filter gives when memory runs out: VwAllocProc and SUAlloc give null, VwBlockToChar
// gives null, and VwCharBlockOpen gives -1 after closing the file it has just opened.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace {
size_t failSize = 0;  // the size of the one calloc request to fail; 0: none
}  // namespace

extern "C" void *__libc_calloc(size_t count, size_t size);

// Fails the next request for failSize bytes, once; passes every other one on.
extern "C" void *calloc(size_t count, size_t size) noexcept {
  if (failSize != 0 && count * size == failSize) {
    failSize = 0;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

namespace samna::test {
namespace {

using host::MemoryFile;

const auto kFailed = reinterpret_cast<CharFile *>(~uintptr_t{0});

// Valgrind replaces calloc everywhere, this program's own included.
void skipUnderValgrind() {
  const char *preload = std::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) {
    GTEST_SKIP() << "valgrind replaces the calloc that fails";
  }
}

TEST(ExhaustedMemory, ContextAndHostAllocationGiveNull) {
  skipUnderValgrind();
  failSize = sizeof(SamProc);
  EXPECT_EQ(VwAllocProc(), nullptr);
  EXPECT_EQ(failSize, 0u);
  failSize = 300;
  EXPECT_EQ(SUAlloc(300, 0), nullptr);
  EXPECT_EQ(failSize, 0u);

  SamProc *context = VwAllocProc();  // memory back: a context again
  ASSERT_NE(context, nullptr);
  VwFreeProc(context);
}

MemoryFile *opened = nullptr;

// A host open that hands out one MemoryFile; found through `opened` since open is not given the
// BlockFile it was taken from.
int32_t openHandsOut(BlockFile **out, int32_t /*kind*/, const void * /*what*/, int32_t /*one*/) {
  *out = opened->file();
  return 0;
}

TEST(ExhaustedMemory, CharFileAllocationGivesNullAndCharBlockOpenClosesTheNewFile) {
  skipUnderValgrind();
  MemoryFile related(std::vector<uint8_t>(10, 1));
  related.file()->open = openHandsOut;
  MemoryFile fresh(std::vector<uint8_t>(10, 2));
  opened = &fresh;

  failSize = sizeof(CharFile);
  EXPECT_EQ(VwBlockToChar(related.file()), nullptr);
  EXPECT_EQ(failSize, 0u);

  CharFile *doc = VwBlockToChar(related.file());
  ASSERT_NE(doc, nullptr);
  failSize = sizeof(CharFile);
  EXPECT_EQ(VwCharBlockOpen(doc, "other.sam", 0), kFailed);
  EXPECT_EQ(failSize, 0u);
  EXPECT_EQ(fresh.counts.closes, 1u);    // the file just opened is not left open
  EXPECT_EQ(related.counts.closes, 0u);  // the document's own file is
  EXPECT_EQ(VwCharGet(doc), 1);

  // With memory back, the same open succeeds.
  CharFile *other = VwCharBlockOpen(doc, "other.sam", 0);
  ASSERT_NE(other, kFailed);
  EXPECT_EQ(VwCharGet(other), 2);
  EXPECT_EQ(VwCharBlockClose(other), 0);
  EXPECT_EQ(fresh.counts.closes, 2u);
  VwCharToBlock(doc);
  opened = nullptr;
}

TEST(ExhaustedMemory, LocalUpStoresNullWhenTheCharFileCannotBeHad) {
  skipUnderValgrind();
  MemoryFile memory(std::vector<uint8_t>(10, 1));
  SamProc *context = VwAllocProc();
  ASSERT_NE(context, nullptr);
  CharFile *charFile = kFailed;
  failSize = sizeof(CharFile);
  VwLocalUp(memory.file(), &charFile, context);
  EXPECT_EQ(charFile, nullptr);
  VwFreeProc(context);
}

}  // namespace
}  // namespace samna::test
