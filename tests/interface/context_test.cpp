// SPDX-License-Identifier: BSD-2-Clause
// The context block: what VwAllocProc hands out, the 24 bytes VwGetData and VwSetData copy, and
// the user words VwSetUser stores. Each check compares the whole block before and after, so a
// routine that touches one byte too many shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interface/samproc.h"

namespace samna::test {
namespace {

using Bytes = std::vector<uint8_t>;

VwRoutine dummy() { return reinterpret_cast<VwRoutine>(&SODummy); }

Bytes bytesOf(const SamProc *context) {
  const auto *raw = reinterpret_cast<const uint8_t *>(context);
  return Bytes(raw, raw + sizeof(SamProc));
}

// Offsets at which two images of a context differ.
std::vector<size_t> differences(const Bytes &a, const Bytes &b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) at.push_back(i);
  }
  return at;
}

std::vector<size_t> range(size_t from, size_t to) {
  std::vector<size_t> out;
  for (size_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

// The offsets of `at` that lie outside [from, to).
std::vector<size_t> outside(const std::vector<size_t> &at, size_t from, size_t to) {
  std::vector<size_t> out;
  for (size_t i : at) {
    if (i < from || i >= to) out.push_back(i);
  }
  return out;
}

// A context whose data area, output table and user words hold values no routine writes.
SamProc *filledContext() {
  SamProc *context = VwAllocProc();
  auto *raw = reinterpret_cast<uint8_t *>(context);
  for (size_t i = 0; i < sizeof(SamData); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
  for (int i = 0; i < kSoTableSize; ++i) context->soTable[i] = reinterpret_cast<VwRoutine>(uintptr_t{0x1000} + i);
  context->user1 = 0x0123;
  context->user2 = 0x4567;
  return context;
}

TEST(VwAllocProc, GivesAZeroedBlockWithEveryOutputRoutineTheDummy) {
  for (int round = 0; round < 3; ++round) {
    // Leave a dirty block of the same size behind, which the allocator is likely to hand out again.
    void *dirty = std::malloc(sizeof(SamProc));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xCD, sizeof(SamProc));
    std::free(dirty);

    SamProc *context = VwAllocProc();
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < kSoTableSize; ++i) EXPECT_EQ(context->soTable[i], dummy()) << "entry " << i;
    Bytes image = bytesOf(context);
    std::memset(image.data() + offsetof(SamProc, soTable), 0, sizeof context->soTable);
    EXPECT_EQ(differences(image, Bytes(sizeof(SamProc), 0)), std::vector<size_t>{});
    EXPECT_EQ(context->user1, 0u);
    EXPECT_EQ(context->user2, 0u);
    VwFreeProc(context);
  }
}

TEST(VwAllocProc, BlocksAreSeparate) {
  SamProc *a = VwAllocProc();
  SamProc *b = VwAllocProc();
  ASSERT_NE(a, b);
  const Bytes before = bytesOf(b);
  VwSetUser(1, 2, a);
  VwSetSoRtn(SO_CHAR, reinterpret_cast<VwRoutine>(&VwGetRtns), a);
  const std::array<uint8_t, 24> save{9, 9, 9, 9};
  VwSetData(save.data(), a);
  EXPECT_EQ(bytesOf(b), before);
  VwFreeProc(a);
  VwFreeProc(b);
}

TEST(VwFreeProc, IgnoresNull) { VwFreeProc(nullptr); }

TEST(VwGetData, CopiesTheFirst24BytesOfTheDataAreaAndNothingElse) {
  SamProc *context = filledContext();
  const Bytes before = bytesOf(context);
  std::array<uint8_t, 40> host;
  host.fill(0xEE);
  VwGetData(host.data() + 8, context);
  for (size_t i = 0; i < host.size(); ++i) {
    const uint8_t expected = i >= 8 && i < 32 ? before[i - 8] : 0xEE;
    EXPECT_EQ(host[i], expected) << "host byte " << i;
  }
  EXPECT_EQ(bytesOf(context), before);
  VwFreeProc(context);
}

TEST(VwSetData, ReplacesExactlyTheFirst24BytesOfTheDataArea) {
  SamProc *context = filledContext();
  const Bytes before = bytesOf(context);
  std::array<uint8_t, 40> host;
  for (size_t i = 0; i < host.size(); ++i) host[i] = static_cast<uint8_t>(0xF0 - i);
  const auto source = host;
  VwSetData(host.data() + 8, context);
  const Bytes after = bytesOf(context);
  EXPECT_EQ(differences(before, after), range(0, 24));
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 24, host.begin() + 8));
  EXPECT_EQ(host, source);
  VwFreeProc(context);
}

TEST(VwSetData, RoundTripsAll24BytesThroughVwGetData) {
  SamProc *context = VwAllocProc();
  // The last two bytes belong to no field and travel all the same.
  const std::array<uint8_t, 24> in = {0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0x7F, 0xFD, 0x00, 0x00, 0x02,
                                      0x02, 0x00, 75,   10,   0x7C, 3,    4,    0x81, 0x82, 1,    0xFE, 0x7F};
  VwSetData(in.data(), context);
  std::array<uint8_t, 24> out{};
  VwGetData(out.data(), context);
  EXPECT_EQ(out, in);
  EXPECT_EQ(context->data.save.savedPos, 0x11223344);
  EXPECT_EQ(context->data.save.curLeft, 10);
  EXPECT_EQ(context->data.save.bodyStarted, 1);
  VwFreeProc(context);
}

TEST(VwSetUser, StoresBothPointerWideWordsAndNothingElse) {
  SamProc *context = filledContext();
  const Bytes before = bytesOf(context);
  int object = 0;
  const VwUser user1 = reinterpret_cast<VwUser>(&object);
  const VwUser user2 = ~VwUser{0} ^ 0x0F0F;  // every high bit set
  VwSetUser(user1, user2, context);
  EXPECT_EQ(context->user1, user1);
  EXPECT_EQ(context->user2, user2);
  EXPECT_EQ(outside(differences(before, bytesOf(context)), offsetof(SamProc, user1),
                    offsetof(SamProc, user2) + sizeof(VwUser)),
            std::vector<size_t>{});

  VwSetUser(7, 0, context);
  EXPECT_EQ(context->user1, 7u);
  EXPECT_EQ(context->user2, 0u);
  VwFreeProc(context);
}

}  // namespace
}  // namespace samna::test
