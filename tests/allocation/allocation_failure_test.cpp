// SPDX-License-Identifier: BSD-2-Clause
// What the filter gives when memory runs out: VwAllocProc and SUAlloc give null, VwBlockToChar
// gives null, and VwCharBlockOpen gives -1 after closing the file it has just opened.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace {
size_t failSize = 0;  // the size of the one calloc request to fail; 0: none
}  // namespace

// glibc's own calloc, under its reserved name, which the replacement passes requests on to.
extern "C" void *__libc_calloc(size_t count, size_t size);  // NOLINT(bugprone-reserved-identifier)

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

// A tool that replaces the allocator (valgrind does) bypasses this program's calloc for the
// library's requests: one it was told to fail then succeeds, and the tests have nothing to show.
// The probe goes through the library, as the requests under test do.
constexpr const char *kReplaced = "calloc is replaced by a tool: allocation failure cannot be shown";

bool callocIsReplaced() {
  constexpr size_t kProbe = 12345;
  failSize = kProbe;
  void *probe = SUAlloc(kProbe, 0);
  failSize = 0;
  std::free(probe);
  return probe != nullptr;
}

TEST(ExhaustedMemory, ContextAndHostAllocationGiveNull) {
  if (callocIsReplaced()) GTEST_SKIP() << kReplaced;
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
  if (callocIsReplaced()) GTEST_SKIP() << kReplaced;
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
  if (callocIsReplaced()) GTEST_SKIP() << kReplaced;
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
