// SPDX-License-Identifier: BSD-2-Clause
// The routines that do nothing, SODummy, and the zero-filling allocator SUAlloc.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documents.h"
#include "input/charfile.h"
#include "interface/samproc.h"

namespace samna::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Works for the context and the CharFile alike. The copy covers the object's own bytes only, not
// memory its pointers lead to, which is why the test below also compares the file counts.
template <typename T>
Bytes bytesOf(const T *object) {
  const auto *raw = reinterpret_cast<const uint8_t *>(object);
  return Bytes(raw, raw + sizeof(T));
}

// Six host buffers, each with its own pattern, to pass wherever a routine takes addresses.
struct Buffers {
  // The fills run from 0x31 to 0x36, so a copy from one buffer to another changes bytes just as a
  // stray write does.
  std::array<std::array<uint8_t, 64>, 6> b;
  Buffers() {
    for (size_t i = 0; i < b.size(); ++i) b[i].fill(static_cast<uint8_t>(0x31 + i));
  }
  void *operator[](size_t i) { return b[i].data(); }
};

TEST(NoOpRoutines, TouchNothingTheyArePassed) {
  Buffers buffers;
  const auto before = buffers.b;
  VwStreamReadRecord(buffers[0], buffers[1], buffers[2]);
  VwDoSpecial(buffers[0], buffers[1], buffers[2], buffers[3], buffers[4], buffers[5]);
  VwGetSectionData(buffers[0], buffers[1]);
  VwSetSectionData(buffers[0], buffers[1]);
  EXPECT_EQ(buffers.b, before);

  // No expectation follows the null calls: returning at all is what is checked, since a routine
  // that dereferenced an argument would crash the test.
  VwStreamReadRecord(nullptr, nullptr, nullptr);
  VwDoSpecial(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  VwGetSectionData(nullptr, nullptr);
  VwSetSectionData(nullptr, nullptr);
}

// The document is left half read, its state is recorded, the routines are called through the table
// and directly, and the rest is then read to show that the position survived.
TEST(NoOpRoutines, ReachedThroughTheTableTheyTouchAnOpenDocumentNot) {
  writer::Records records;
  records.bodyStart().text("Some text\x11").text("more\x11").end();
  Session s(document(records));
  ASSERT_EQ(s.open(), 0);
  // Answering 1 makes the read stop at the first paragraph break, so "more" is still waiting when
  // the snapshots are taken.
  s.recorder.breakAnswer = [](int) { return 1; };
  ASSERT_EQ(s.read(), 0);
  const Bytes context = bytesOf(s.context);
  const Bytes charFile = bytesOf(s.charFile);
  const auto counts = s.memory.counts;
  const size_t events = s.recorder.events().size();

  std::array<VwRoutine, 19> table{};
  VwGetRtns(table.data(), 19);
  // Each entry is cast back to the routine's own type before the call; VwRoutine serves for
  // storage only.
  reinterpret_cast<VwStreamCloseRtn>(table[VW_RTN_STREAM_CLOSE])(s.charFile, s.context);
  reinterpret_cast<VwStreamReadRecordRtn>(table[VW_RTN_STREAM_READ_RECORD])(s.charFile, s.context, s.context);
  // All six arguments are live objects whose bytes are compared afterwards, so a write through any
  // of them shows.
  reinterpret_cast<VwDoSpecialRtn>(table[VW_RTN_DO_SPECIAL])(s.charFile, s.context, s.context, s.charFile, s.context,
                                                             s.charFile);
  VwGetSectionData(s.charFile, s.context);
  VwSetSectionData(s.charFile, s.context);

  EXPECT_EQ(bytesOf(s.context), context);
  EXPECT_EQ(bytesOf(s.charFile), charFile);
  // A seek and a seek back could leave the bytes equal, so calls on the file are compared as well.
  EXPECT_EQ(s.memory.counts.reads, counts.reads);
  EXPECT_EQ(s.memory.counts.seeks, counts.seeks);
  EXPECT_EQ(s.memory.counts.tells, counts.tells);
  EXPECT_EQ(s.memory.counts.closes, counts.closes);
  EXPECT_EQ(s.recorder.events().size(), events);

  // Closing the stream leaves the document readable: the CharFile is released by VwLocalDown.
  s.recorder.clear();
  EXPECT_EQ(s.read(), 0);
  // The recorder was cleared, so only the second paragraph appears, led by its own attribute and
  // indent calls.
  EXPECT_EQ(s.text(),
            "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"
            "indents 0 0 0\ntext \"more\"\nbreak 1\n");
}

TEST(SODummy, GivesZero) {
  EXPECT_EQ(SODummy(), 0);
  EXPECT_EQ(reinterpret_cast<int32_t (*)()>(reinterpret_cast<VwRoutine>(&SODummy))(), 0);
}

TEST(SUAlloc, GivesZeroedMemoryOfTheSizeAskedWhateverTheSecondArgument) {
  // 65536 would become 0 if the size were cut to 16 bits, and 4388 is the size of the data area.
  for (uint32_t size : {1u, 24u, 4388u, 65536u, 300000u}) {
    for (int32_t second : {0, 1, -1, 0x7FFFFFFF}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, second " << second);
      // Leave a dirty block of the same size behind, which the allocator may hand out again.
      void *dirty = std::malloc(size);
      ASSERT_NE(dirty, nullptr);
      std::memset(dirty, 0xCD, size);
      std::free(dirty);

      auto *block = static_cast<uint8_t *>(SUAlloc(size, second));
      ASSERT_NE(block, nullptr);
      size_t nonZero = 0;
      // Adds 0 or 1 per byte, which gives one expectation per block instead of up to 300000.
      for (uint32_t i = 0; i < size; ++i) nonZero += block[i] != 0;
      EXPECT_EQ(nonZero, 0u);
      block[size - 1] = 1;  // all of it is the caller's
      // The caller owns the block and releases it with the C library's free, so SUAlloc has to
      // allocate from the same heap.
      std::free(block);
    }
  }
}

}  // namespace
}  // namespace samna::test
