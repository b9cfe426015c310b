// SPDX-License-Identifier: BSD-2-Clause
// Opening a document: the save area and the rest of the data area it leaves, the host's
// FileInfo, files that open all the same, and the one section announced.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "documents.h"
#include "stream_support.h"

namespace samna::test {
namespace {

// The save area right after the open: 0 everywhere but slot and curRight 75.
std::array<uint8_t, 24> openedSave(int16_t slot) {
  std::array<uint8_t, 24> out{};
  // The slot goes in at byte 8 in the host's byte order. Byte 14 is the low byte of curRight on a
  // little-endian host, and the byte above it stays 0.
  std::memcpy(&out[8], &slot, 2);
  out[14] = 75;
  return out;
}

// A laid-out file and what the open must make of it. Entries of 0 or below count as unused: with
// 0, -1, -32768, 9 the first used one is at index 3, so slot is 4 and the stream starts at 9 * 512
// = 4608.
struct OpenCase {
  std::string name;
  std::vector<PageSpec> pages;
  uint32_t fileBlocks;
  // When set, the finished file is cut to this many bytes. A cut at 7 leaves the 6-byte header and
  // the low byte of entry 0; the missing high byte reads as 0xFF, so 3 becomes 0xFF03, which is
  // negative and unused.
  std::optional<size_t> size;
  int16_t slot;   // one past the first used entry of IndexPage 0
  // The first used entry times 512, or 512, the block after the IndexBlock, when no entry is used.
  // It may lie past the end of the file, as 1536 does for the file of 100 bytes.
  uint32_t tell;  // where the stream starts

  friend void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.name; }
};

class Open : public testing::TestWithParam<OpenCase> {};

Bytes fileOf(const OpenCase &c) {
  Bytes file = layout(c.pages, c.fileBlocks);
  if (c.size) file.resize(*c.size);
  return file;
}

TEST_P(Open, LeavesTheSaveAreaAndPosition) {
  const OpenCase &c = GetParam();
  Session s(fileOf(c));
  ASSERT_EQ(s.open(), 0);
  // This has to come before record(), which stores the position in the first four bytes; straight
  // after the open they are still 0.
  EXPECT_EQ(s.save(), openedSave(c.slot));
  EXPECT_EQ(VwCharTell(s.charFile), c.tell);
  std::array<uint8_t, 24> told = openedSave(c.slot);
  std::memcpy(&told[0], &c.tell, 4);
  EXPECT_EQ(s.record(), told);
}

// Entry 252 is the only used one, so slot is 253, just as when no entry is used. Only the position
// tells the two cases apart: 7 * 512 here, 512 there.
std::vector<int16_t> onlyLastEntry() {
  std::vector<int16_t> entries(kEntries, 0);
  entries.back() = 7;
  return entries;
}

INSTANTIATE_TEST_SUITE_P(Files, Open,
                         testing::Values(OpenCase{"FirstEntryUsed", {{0, {1, 2}}}, 3, {}, 1, 512},
                                         OpenCase{"EmptyEntriesFirst", {{0, {0, -1, -32768, 9}}}, 10, {}, 4, 9 * 512},
                                         OpenCase{"OnlyTheLastEntryUsed", {{0, onlyLastEntry()}}, 8, {}, 253, 7 * 512},
                                         OpenCase{"NoUsedEntry", {{1, {}}}, 3, {}, 253, 512},
                                         OpenCase{"NoSignature", {{0, {2}, 0}}, 3, {}, 1, 1024},
                                         OpenCase{"ShorterThanABlock", {{0, {3}}}, 1, 100, 1, 3 * 512},
                                         OpenCase{"IndexCutInsideTheFirstEntry", {{0, {3}}}, 1, 7, 253, 512},
                                         OpenCase{"Empty", {{0, {3}}}, 1, 0, 253, 512}),
                         [](const auto &info) { return info.param.name; });

// Everything the open sets, byte for byte: any state of an earlier document is gone, and the
// output routines and user words stay as the host installed them.
struct DataAreaCase {
  std::string name;
  std::optional<size_t> size;
  // The header words as the open must leave them in memory, low byte first in the file: 0x1A 0x53
  // gives 0x531A.
  std::array<int16_t, 3> header;
  std::vector<int16_t> entries;  // the rest as `rest`
  // 0 for the unused entries of a whole IndexBlock, -1 where the file ended before them.
  int16_t rest;
  int16_t slot;

  friend void PrintTo(const DataAreaCase &c, std::ostream *os) { *os << c.name; }
};

class DataArea : public testing::TestWithParam<DataAreaCase> {};

TEST_P(DataArea, IsClearedAndHoldsIndexPageZero) {
  const DataAreaCase &c = GetParam();
  Bytes file = layout({{1, {4, -2, 0, 3}, writer::kSignature}, {0, {300}}}, 301);
  file[4] = 0xEF;  // the third header word
  file[5] = 0xBE;
  if (c.size) file.resize(*c.size);
  Session s(file);
  // Filling the area before the open makes each byte that the open fails to set show up in the
  // comparison below.
  std::memset(&s.data(), 0xA5, sizeof(SamData));
  const std::vector<VwRoutine> table(s.context->soTable, s.context->soTable + kSoTableSize);
  const VwUser user1 = s.context->user1, user2 = s.context->user2;

  FileInfo info{};
  // The second and third arguments are nonzero here, and nothing in the expected data area depends
  // on them.
  ASSERT_EQ(VwStreamOpen(s.charFile, 7, -7, &info, s.context), 0);

  SamData expected;
  // memset also zeroes any padding, which the memcmp below compares along with the fields.
  std::memset(&expected, 0, sizeof expected);
  expected.save.slot = c.slot;
  expected.save.curRight = 75;
  std::copy(c.header.begin(), c.header.end(), expected.indexHeader);
  // The fill must come before the copy, which then overwrites the leading entries. An unused entry
  // such as -2 is expected as it stands in the file, not turned into 0.
  std::fill(std::begin(expected.index), std::end(expected.index), c.rest);
  std::copy(c.entries.begin(), c.entries.end(), expected.index);
  expected.pageFirstLine = 1;
  EXPECT_EQ(std::memcmp(&s.data(), &expected, sizeof expected), 0);
  // These fields are covered by the memcmp already, but a failure here prints their values.
  EXPECT_EQ(s.data().page, 0);
  EXPECT_EQ(s.data().pageFirstLine, 1);
  EXPECT_EQ(std::vector<int16_t>(s.data().index, s.data().index + 5),
            std::vector<int16_t>(expected.index, expected.index + 5));
  EXPECT_EQ(std::vector<VwRoutine>(s.context->soTable, s.context->soTable + kSoTableSize), table);
  EXPECT_EQ(s.context->user1, user1);
  EXPECT_EQ(s.context->user2, user2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataArea,
    testing::Values(DataAreaCase{"WholeIndex", {}, {0x531A, 1, static_cast<int16_t>(0xBEEF)}, {4, -2, 0, 3}, 0, 1},
                    // 0x1A 0x53 0x01: the continuation's high byte and everything after it missing.
                    DataAreaCase{
                        "IndexCutAfterThreeBytes", 3, {0x531A, static_cast<int16_t>(0xFF01), -1}, {}, -1, 253}),
    [](const auto &info) { return info.param.name; });

TEST(Reopen, OnTheSameContextStartsFromScratch) {
  const Bytes file = writer::pack(Bytes(600 * kBlock, 0x41), {.seed = 4}).file;
  Session fresh(file);
  ASSERT_EQ(fresh.open(), 0);
  Session used(file);
  ASSERT_EQ(used.open(), 0);
  // IndexPage 0 has room for 253 blocks, so 300 blocks of reading must step to the next page.
  used.bytes(300 * kBlock);  // into IndexPage 1
  ASSERT_EQ(used.data().page, 1);
  // record() and the two assignments dirty the save area, lineStartNo and rulerMap, so the reopen
  // has more than the page to reset.
  used.record();
  used.data().lineStartNo = 99;
  used.data().rulerMap[3] = 4;
  // The second open thus begins at the same file position as the first.
  ASSERT_EQ(VwCharSeek(used.charFile, 0, VW_SEEK_SET), 0);
  ASSERT_EQ(used.open(), 0);
  // Compared before either session reads on. The 2000 bytes after it then cross three block
  // changes, so the index must work as well as match.
  EXPECT_EQ(std::memcmp(&used.data(), &fresh.data(), sizeof(SamData)), 0);
  EXPECT_EQ(used.bytes(2000), fresh.bytes(2000));
}

TEST(FileInfoRecord, GetsTypeFlagsAndNameAndNothingElse) {
  // A raw buffer filled with 0xEE shows every byte the open writes; alignas makes the cast to
  // FileInfo suitably aligned.
  alignas(FileInfo) std::array<uint8_t, 32> record;
  record.fill(0xEE);
  Session s(layout({{0, {1}}}, 2));
  ASSERT_EQ(VwStreamOpen(s.charFile, 0, 0, reinterpret_cast<FileInfo *>(record.data()), s.context), 0);
  const uint16_t type = 120, flags = 1;
  std::array<uint8_t, 32> expected;
  expected.fill(0xEE);
  std::memcpy(&expected[0], &type, 2);
  std::memcpy(&expected[2], &flags, 2);
  // Six bytes take in the terminating zero. From byte 10 on the 0xEE must survive, so the rest of
  // the name field is not cleared.
  std::memcpy(&expected[4], "Samna", 6);
  EXPECT_EQ(record, expected);
}

// The FileInfo pointer may be null: the open still returns 0 and leaves the same state and file
// position.
TEST(FileInfoRecord, NullLeavesTheSameDataArea) {
  const Bytes file = layout({{0, {2, 0, 1}}}, 3);
  Session with(file), without(file);
  FileInfo info{};
  ASSERT_EQ(VwStreamOpen(with.charFile, 0, 0, &info, with.context), 0);
  ASSERT_EQ(VwStreamOpen(without.charFile, 0, 0, nullptr, without.context), 0);
  EXPECT_EQ(std::memcmp(&with.data(), &without.data(), sizeof(SamData)), 0);
  EXPECT_EQ(VwCharTell(with.charFile), VwCharTell(without.charFile));
}

// Files that are no proper document open with 0; the first read then ends the document.
class OpensAllTheSame : public testing::TestWithParam<Bytes> {};

TEST_P(OpensAllTheSame, ResultZeroAndTheDocumentEnds) {
  Session s(GetParam());
  EXPECT_EQ(s.open(), 0);
  const std::vector<int32_t> results = s.readToEnd(10);
  EXPECT_EQ(results.back(), 0);
  EXPECT_TRUE(s.ended()) << s.text();
}

// Most of these start the stream past the end of the file. In the 511 bytes of 0x53, entry 0 is
// 0x5353 = 21331, so reading would begin at 21331 * 512; the 1024 bytes of 0xFF have no used entry
// and start at 512.
INSTANTIATE_TEST_SUITE_P(Files, OpensAllTheSame,
                         testing::Values(Bytes{}, Bytes{0x1A}, Bytes(511, 0x53), Bytes{0x1A, 0x53, 1, 0, 0, 0, 1, 0},
                                         Bytes(1024, 0xFF), layout({{0, {40}}}, 2),  // its one entry past the end
                                         layout({{0, {1}, 0x0000}}, 2)               // no signature, zero data
                                         ),
                         [](const testing::TestParamInfo<Bytes> &info) {
                           // The index keeps the names unique where files have the same size.
                           return "File" + std::to_string(info.index) + "Of" + std::to_string(info.param.size()) +
                                  "Bytes";
                         });

// ---- The section -----------------------------------------------------------------------------

struct SectionCalls {
  std::vector<std::array<int64_t, 3>> calls;  // zero, user1, user2
  // Static, so that its address can be installed as a routine. It finds its object through user1,
  // which must therefore hold the address of a living SectionCalls.
  static int32_t soSection(int32_t zero, VwUser user1, VwUser user2) {
    reinterpret_cast<SectionCalls *>(user1)->calls.push_back(
        {zero, static_cast<int64_t>(user1), static_cast<int64_t>(user2)});
    return 7;  // not looked at
  }
};

TEST(Section, CallsSoSectionZeroOncePerCallWithTheUserWords) {
  const Bytes file = layout({{0, {1}}}, 2);
  host::MemoryFile memory(file);
  Reader r(memory.file());
  SectionCalls section;
  // Set before the open, which leaves user words and routines alone.
  VwSetUser(reinterpret_cast<VwUser>(&section), 0x77, r.context);
  VwSetSoRtn(SO_SECTION, reinterpret_cast<VwRoutine>(&SectionCalls::soSection), r.context);
  ASSERT_EQ(r.open(), 0);
  // Taken after the open, so that only host operations made by the section calls would change the
  // counts.
  const host::MemoryFile::Counts before = memory.counts;
  EXPECT_EQ(VwStreamSection(r.charFile, r.context), 0);
  EXPECT_EQ(VwStreamSection(nullptr, r.context), 0);  // the file is not used
  const auto user = static_cast<int64_t>(reinterpret_cast<VwUser>(&section));
  // Exactly two entries for two calls: r.open() itself announces no section, although the routine
  // was installed by then. The result is 0 both times, whatever the routine returns.
  EXPECT_EQ(section.calls, (std::vector<std::array<int64_t, 3>>{{0, user, 0x77}, {0, user, 0x77}}));
  EXPECT_EQ(memory.counts.reads, before.reads);
  EXPECT_EQ(memory.counts.seeks, before.seeks);
  EXPECT_EQ(memory.counts.tells, before.tells);
}

TEST(Section, WithNoRoutineInstalledDoesNothing) {
  host::MemoryFile memory(layout({{0, {1}}}, 2));
  Reader r(memory.file());
  ASSERT_EQ(r.open(), 0);
  // Copied after the open, so a difference can only come from the section call.
  const SamData before = r.data();
  EXPECT_EQ(VwStreamSection(r.charFile, r.context), 0);
  EXPECT_EQ(std::memcmp(&before, &r.data(), sizeof(SamData)), 0);
}

// Unlike Reader, Session announces the section as part of its open. Its text therefore already
// holds this line before the first read, and a test that compares the output of one read call has
// to clear the recorder first.
TEST(Section, RecordedOnceByTheSessionOpen) {
  Session s(layout({{0, {1}}}, 2));
  ASSERT_EQ(s.open(), 0);
  EXPECT_EQ(s.text(), "section 0\n");
}

}  // namespace
}  // namespace samna::test
