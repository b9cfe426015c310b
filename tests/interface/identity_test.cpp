// SPDX-License-Identifier: BSD-2-Clause
// What the filter says about itself: the twelve information answers of VwGetInfo, byte for byte
// as they land in the host's buffer, and the identity table VwSamOverlayId.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "interface/samproc.h"

namespace samna::test {
namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes native(T value) {
  Bytes out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

Bytes word(uint16_t value) { return native(value); }

Bytes text(const char *s) { return Bytes(s, s + std::strlen(s) + 1); }  // with its NUL

struct InfoCase {
  uint16_t id;
  Bytes answer;  // exactly the bytes written
};

const InfoCase kInfo[] = {
    {1, word(24)},         {2, word(4388)}, {3, word(0)},    {4, word(400)},
    {5, word(440)},        {6, word(1)},    {7, word(1011)}, {8, text("Oct 12 1995")},
    {9, text("17:02:50")}, {10, word(0)},   {11, word(0)},   {12, native(uint32_t{0x12345678})},
};

// A host buffer with guard bytes before the address handed over and room well past any answer.
struct HostBuffer {
  static constexpr size_t kGuard = 8;
  Bytes bytes;

  explicit HostBuffer(uint8_t fill) : bytes(64, fill) {}
  void *data() { return bytes.data() + kGuard; }
  Bytes written(size_t n) const {
    return Bytes(bytes.begin() + kGuard, bytes.begin() + static_cast<std::ptrdiff_t>(kGuard + n));
  }
  // Bytes other than the n after the guard that differ from the fill.
  std::vector<size_t> touchedOutside(size_t n, uint8_t fill) const {
    std::vector<size_t> touched;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if ((i < kGuard || i >= kGuard + n) && bytes[i] != fill) touched.push_back(i);
    }
    return touched;
  }
};

TEST(VwGetInfo, WritesExactlyTheAnswerOfEachId) {
  SamProc *context = VwAllocProc();
  for (const InfoCase &c : kInfo) {
    SCOPED_TRACE(testing::Message() << "id " << c.id);
    // The answer must not depend on a context: none, or a fresh one.
    for (SamProc *with : {static_cast<SamProc *>(nullptr), context}) {
      for (uint8_t fill : {uint8_t{0xA5}, uint8_t{0x00}}) {
        HostBuffer buffer(fill);
        EXPECT_EQ(VwGetInfo(buffer.data(), c.id, with), 1);
        EXPECT_EQ(buffer.written(c.answer.size()), c.answer);
        EXPECT_EQ(buffer.touchedOutside(c.answer.size(), fill), std::vector<size_t>{});
      }
    }
  }
  VwFreeProc(context);
}

TEST(VwGetInfo, OtherIdsWriteNothingAndAnswerZero) {
  // 257 and 0x8001 share their low bits with answered ids.
  for (uint16_t id : {0, 13, 14, 64, 255, 256, 257, 0x8001, 0xFFF3, 0xFFFF}) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    for (uint8_t fill : {uint8_t{0xA5}, uint8_t{0x00}}) {
      HostBuffer buffer(fill);
      EXPECT_EQ(VwGetInfo(buffer.data(), id, nullptr), 0);
      EXPECT_EQ(buffer.touchedOutside(0, fill), std::vector<size_t>{});
    }
  }
}

TEST(VwGetInfo, LeavesTheContextAsItWas) {
  SamProc *context = VwAllocProc();
  auto *raw = reinterpret_cast<uint8_t *>(context);
  for (size_t i = 0; i < sizeof(SamData); ++i) raw[i] = static_cast<uint8_t>(i * 13 + 5);
  std::vector<uint8_t> before(raw, raw + sizeof(SamProc));
  for (uint16_t id = 0; id <= 14; ++id) {
    std::array<uint8_t, 16> buffer{};
    VwGetInfo(buffer.data(), id, context);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), raw));
  VwFreeProc(context);
}

TEST(VwGetInfo, SizesAndIdsAgreeWithTheObjectsTheyDescribe) {
  uint16_t value = 0;
  VwGetInfo(&value, VW_INFO_SAVE_SIZE, nullptr);
  EXPECT_EQ(value, sizeof(SamSave));
  VwGetInfo(&value, VW_INFO_DATA_SIZE, nullptr);
  EXPECT_EQ(value, sizeof(SamData));
  VwGetInfo(&value, VW_INFO_OVERLAY_SIZE, nullptr);
  EXPECT_EQ(value, sizeof(VwSamOverlayId));
  VwGetInfo(&value, VW_INFO_FILTER_COUNT, nullptr);
  EXPECT_EQ(value, 1);
  VwGetInfo(&value, VW_INFO_FILTER_IDS, nullptr);
  EXPECT_EQ(value, VwSamOverlayId[0].overlayId);
}

TEST(VwSamOverlayId, HoldsTheFilterIdTypeAndNameInEntryZeroAndZerosElsewhere) {
  static_assert(sizeof(VwSamOverlayId) == 440);
  Bytes expected(440, 0);
  const uint16_t filterId = 1011;
  std::memcpy(expected.data(), &filterId, 2);
  expected[2] = 120;
  std::memcpy(expected.data() + 3, "Samna", 6);

  const auto *bytes = reinterpret_cast<const uint8_t *>(VwSamOverlayId);
  const Bytes actual(bytes, bytes + sizeof(VwSamOverlayId));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "byte " << i << " (entry " << i / 44 << ", offset " << i % 44 << ")";
  }
  EXPECT_EQ(VwSamOverlayId[0].overlayId, 1011);
  EXPECT_EQ(VwSamOverlayId[0].typeId, 120);
  EXPECT_STREQ(VwSamOverlayId[0].displayName, "Samna");
}

}  // namespace
}  // namespace samna::test
