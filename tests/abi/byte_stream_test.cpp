// SPDX-License-Identifier: BSD-2-Clause
// A document of several IndexPages with its blocks out of order, opened through the RoutineTable
// of the loaded library and read back byte by byte with the exported sam_getbyte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "loaded_library.h"
#include "samna/samna.h"
#include "samna_host/memory_block.h"
#include "samna_writer/container.h"

namespace samna::test {
namespace {

using writer::Bytes;

// Logical bytes that differ from block to block and within each block, 0xFF among them.
Bytes pattern(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / writer::kBlockSize * 13 + 1);
  return out;
}

struct Layout {
  const char *name;
  size_t logicalSize;
  writer::PackOptions options;
  uint32_t pages;
};

const Layout kLayouts[] = {
    {"full IndexPages, shuffled", 699 * 512 + 300, {.seed = 7}, 3},
    {"empty entries among the used ones, shuffled", 699 * 512 + 123, {.perPage = 232, .seed = 11, .emptyEvery = 11}, 4},
    {"falling block order", 520 * 512, {.descending = true}, 3},
};

// What the stream gives: the data blocks in reading order, then, with no used entry left, the
// bytes of the file that follow the last block read.
Bytes streamOf(const writer::Packed &packed, const Bytes &logical) {
  Bytes stream = logical;
  stream.resize(packed.blocks.size() * writer::kBlockSize, 0);
  const size_t after = (size_t{packed.blocks.back()} + 1) * writer::kBlockSize;
  stream.insert(stream.end(), packed.file.begin() + static_cast<std::ptrdiff_t>(after), packed.file.end());
  return stream;
}

class LoadedHost {
 public:
  LoadedHost() {
    if (!library.loaded()) return;
    sam_getbyte = library.routine<int32_t (*)(CharFile *, SamProc *)>("sam_getbyte");
    const auto getRtns = library.routine<void (*)(VwRoutine *, uint16_t)>("VwGetRtns");
    if (getRtns != nullptr) getRtns(table.data(), 19);
  }

  template <typename Routine>
  Routine entry(int i) const {
    return reinterpret_cast<Routine>(table[static_cast<size_t>(i)]);
  }

  LoadedLibrary library;
  std::array<VwRoutine, 19> table{};
  int32_t (*sam_getbyte)(CharFile *, SamProc *) = nullptr;
};

TEST(LoadedLibrary, ReadsAMultiPageDocumentByteByByteThroughSamGetbyte) {
  LoadedHost host;
  ASSERT_TRUE(host.library.loaded()) << host.library.error();
  ASSERT_NE(host.sam_getbyte, nullptr);
  ASSERT_NE(host.table[VW_RTN_STREAM_OPEN], nullptr);

  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Bytes logical = pattern(layout.logicalSize);
    const writer::Packed packed = writer::pack(logical, layout.options);
    ASSERT_EQ(packed.pages, layout.pages);
    const Bytes expected = streamOf(packed, logical);
    ASSERT_GT(expected.size(), writer::kPageSize);

    host::MemoryFile memory(packed.file);
    SamProc *context = host.entry<VwAllocProcRtn>(VW_RTN_ALLOC_PROC)();
    ASSERT_NE(context, nullptr);
    CharFile *charFile = nullptr;
    host.entry<VwLocalUpRtn>(VW_RTN_LOCAL_UP)(memory.file(), &charFile, context);
    ASSERT_NE(charFile, nullptr);
    FileInfo info{};
    EXPECT_EQ(host.entry<VwStreamOpenRtn>(VW_RTN_STREAM_OPEN)(charFile, 0, 0, &info, context), 0);
    EXPECT_EQ(info.fileType, 120);

    size_t mismatches = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      const int32_t byte = host.sam_getbyte(charFile, context);
      if (byte != expected[i] && mismatches++ < 5) {
        ADD_FAILURE() << "logical byte " << i << " (block " << i / writer::kBlockSize << "): " << byte << ", expected "
                      << int{expected[i]};
      }
    }
    EXPECT_EQ(mismatches, 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host.sam_getbyte(charFile, context), -1) << "past the end, " << i;

    BlockFile *back = nullptr;
    host.entry<VwStreamCloseRtn>(VW_RTN_STREAM_CLOSE)(charFile, context);
    host.entry<VwLocalDownRtn>(VW_RTN_LOCAL_DOWN)(charFile, &back, context);
    EXPECT_EQ(back, memory.file());
    host.entry<VwFreeProcRtn>(VW_RTN_FREE_PROC)(context);
  }
}

}  // namespace
}  // namespace samna::test
