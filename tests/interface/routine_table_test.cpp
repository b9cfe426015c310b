// SPDX-License-Identifier: BSD-2-Clause
// VwGetRtns: the RoutineTable a host receives, entry by entry, and how much of the host's memory
// it writes for each interface version.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "samna/samna.h"

namespace samna::test {
namespace {

// Pointers to routines of different signatures cannot share an array or be compared directly, so
// each is cast to VwRoutine; one must be cast back to its own type before it is called.
template <typename Routine>
VwRoutine entry(Routine routine) {
  return reinterpret_cast<VwRoutine>(routine);
}

// What a host finds in each of the 19 entries; 15 and 16 are null, 18 comes with version 19.
const std::array<VwRoutine, 19> kEntries = {
    entry(&VwStreamOpen),
    entry(&VwStreamSection),
    entry(&VwStreamRead),
    entry(&VwStreamTell),
    entry(&VwStreamSeek),
    entry(&VwGetInfo),
    entry(&VwGetData),
    entry(&VwSetData),
    entry(&VwLocalUp),
    entry(&VwLocalDown),
    entry(&VwAllocProc),
    entry(&VwFreeProc),
    entry(&VwSetUser),
    entry(&VwSetSoRtn),
    entry(&VwStreamClose),
    nullptr,
    nullptr,
    entry(&VwStreamReadRecord),
    entry(&VwDoSpecial),
};

// A host table with guard entries before and after the 19 the filter may write.
struct HostTable {
  // With 2 guards before and 4 after there are 25 slots: table entry 0 is slot 2, entry 18 is slot
  // 20, and slots 0, 1 and 21 to 24 must keep their fill.
  static constexpr size_t kBefore = 2, kAfter = 4;
  std::array<VwRoutine, kBefore + 19 + kAfter> slots;

  explicit HostTable(VwRoutine fill) { slots.fill(fill); }
  VwRoutine *table() { return slots.data() + kBefore; }
  VwRoutine at(size_t i) const { return slots[kBefore + i]; }
};

// Serves as a recognisable fill value and is only compared, never called.
VwRoutine sentinel(uintptr_t value) { return reinterpret_cast<VwRoutine>(value); }

struct VersionCase {
  uint16_t version;
  size_t written;  // entries written from the start of the table
};

// The last two versions are above 19 only as unsigned numbers; a signed 16-bit comparison would
// take them for negative and write 18 entries.
const VersionCase kVersions[] = {{0, 18}, {1, 18}, {18, 18}, {19, 19}, {20, 19}, {0x8013, 19}, {0xFFFF, 19}};

TEST(VwGetRtns, WritesEighteenEntriesBeforeVersion19AndNineteenFromIt) {
  for (const VersionCase &c : kVersions) {
    SCOPED_TRACE(testing::Message() << "version " << c.version);
    // Against a zero fill a stray null written past the end would go unnoticed; the nonzero fill
    // shows it.
    for (uintptr_t fill : {uintptr_t{0x5E5E5E50}, uintptr_t{0}}) {
      HostTable host(sentinel(fill));
      VwGetRtns(host.table(), c.version);
      for (size_t i = 0; i < c.written; ++i) EXPECT_EQ(host.at(i), kEntries[i]) << "entry " << i;
      for (size_t i = 0; i < HostTable::kBefore; ++i) EXPECT_EQ(host.slots[i], sentinel(fill));
      // For version 18 this starts at slot 20, which is entry 18, so the entry new in version 19
      // must also be untouched.
      for (size_t i = HostTable::kBefore + c.written; i < host.slots.size(); ++i) {
        EXPECT_EQ(host.slots[i], sentinel(fill)) << "slot " << i - HostTable::kBefore << " written";
      }
    }
  }
}

TEST(VwGetRtns, EntriesFifteenAndSixteenAreWrittenNull) {
  // The fill must not be null here, or entries that were never written would pass.
  HostTable host(sentinel(0x5E5E5E50));
  VwGetRtns(host.table(), 19);
  EXPECT_EQ(host.at(15), nullptr);
  EXPECT_EQ(host.at(16), nullptr);
}

TEST(VwGetRtns, EveryOtherEntryIsDistinctAndNotNull) {
  // With a null fill an entry left unwritten fails the check below.
  HostTable host(nullptr);
  VwGetRtns(host.table(), 19);
  for (size_t i = 0; i < 19; ++i) {
    if (i == 15 || i == 16) continue;
    EXPECT_NE(host.at(i), nullptr) << "entry " << i;
    // Looking only at earlier entries compares each pair once.
    for (size_t j = 0; j < i; ++j) {
      if (j == 15 || j == 16) continue;
      EXPECT_NE(host.at(i), host.at(j)) << "entries " << j << " and " << i;
    }
  }
}

TEST(VwGetRtns, EntriesWorkWhenCalledWithTheirTypes) {
  HostTable host(nullptr);
  VwGetRtns(host.table(), 19);
  uint16_t saveSize = 0;
  // The signature has to be restored before the call, since calling through another function type
  // is undefined.
  ASSERT_EQ(reinterpret_cast<VwGetInfoRtn>(host.at(VW_RTN_GET_INFO))(&saveSize, VW_INFO_SAVE_SIZE, nullptr), 1);
  EXPECT_EQ(saveSize, 24);
  SamProc *context = reinterpret_cast<VwAllocProcRtn>(host.at(VW_RTN_ALLOC_PROC))();
  ASSERT_NE(context, nullptr);
  // The bytes are distinct and nonzero, so a lost, shifted or swapped one differs from both its
  // neighbours and the zeroed output.
  const std::array<uint8_t, 24> in = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  std::array<uint8_t, 24> out{};
  reinterpret_cast<VwSetDataRtn>(host.at(VW_RTN_SET_DATA))(in.data(), context);
  reinterpret_cast<VwGetDataRtn>(host.at(VW_RTN_GET_DATA))(out.data(), context);
  EXPECT_EQ(out, in);
  reinterpret_cast<VwFreeProcRtn>(host.at(VW_RTN_FREE_PROC))(context);
}

}  // namespace
}  // namespace samna::test
