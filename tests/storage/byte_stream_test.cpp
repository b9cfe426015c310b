// SPDX-License-Identifier: BSD-2-Clause
// The logical byte stream: the chain of data blocks through IndexPages, empty entries, page
// steps, the physical read-on after the last used entry, damaged and short files, end of data,
// words, and host seeks that fail on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "documents.h"
#include "stream_support.h"

namespace samna::test {
namespace {

using host::MemoryFile;

std::vector<int16_t> range(int first, int last) {  // first to last, either way
  std::vector<int16_t> out;
  for (int n = first;; n += first <= last ? 1 : -1) {
    out.push_back(static_cast<int16_t>(n));
    if (n == last) return out;
  }
}

std::vector<uint32_t> blocks(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<uint32_t> out;
  for (const auto &part : parts) {
    for (int16_t n : part) out.push_back(static_cast<uint32_t>(n));
  }
  return out;
}

Bytes cut(Bytes file, std::optional<size_t> size) {
  if (size) file.resize(*size);
  return file;
}

// ---- Hand-made chains ------------------------------------------------------------------------

struct ChainCase {
  std::string name;
  std::vector<PageSpec> pages;
  uint32_t fileBlocks;
  std::optional<size_t> size;  // the file cut to this many bytes
  std::vector<uint32_t> read;  // the blocks the stream is made of; the last may be cut short
  int16_t endPage = 0;         // the page loaded at end of data

  friend void PrintTo(const ChainCase &c, std::ostream *os) { *os << c.name; }
};

std::vector<ChainCase> chainCases() {
  std::vector<int16_t> fullDescending = range(253, 1);  // all 253 entries used
  return {
      {"InOrder", {{0, {1, 2, 3}}}, 4, {}, {1, 2, 3}},
      {"ZeroAndNegativeEntriesSkipped", {{0, {5, 0, -3, 7}}}, 9, {}, {5, 7, 8}},
      {"DescendingThenReadOnPhysically", {{0, {9, 3}}}, 10, {}, blocks({{9}, range(3, 9)})},
      {"RepeatedEntry", {{0, {2, 2, 1}}}, 3, {}, {2, 2, 1, 2}},
      {"NoUsedEntryStartsAtByte512", {{0, {0, -1, -32768}}}, 3, {}, {1, 2}},
      {"OtherSignatureReadAllTheSame", {{0, {2, 1}, 0x1234}}, 3, {}, {2, 1, 2}},
      {"FullPageStepsAtOnce",
       {{1, fullDescending}, {0, {300, 255}}},
       301,
       {},
       blocks({range(253, 1), {300}, range(255, 300)}),
       1},
      {"TrailingEmptiesReadOneBlockOnThenStep", {{1, {1, 2}}, {0, {300}}}, 301, {}, {1, 2, 3, 300}, 1},
      {"ReadOnBlockIsTheNextIndexBlock", {{1, {253}}, {0, {255}}}, 257, {}, {253, 254, 255, 256}, 1},
      {"NoUsedEntryOnAnyPage", {{1, {}}, {0, {}}}, 300, {}, blocks({{1}, range(255, 299)}), 1},
      {"StepToAPageBeyondTheEnd", {{1, {1}}, {1, {300}}}, 302, {}, {1, 2, 300, 301}, 2},
      {"EntryPastTheEndEndsTheData", {{0, {1, 400, 2}}}, 3, {}, {1}},
      {"FirstEntryPastTheEnd", {{0, {32767}}}, 2, {}, {}},
      {"EndsInsideABlock", {{0, {1, 2}}}, 3, 512 + 100, {1}},
      {"EndsInsideTheReadOn", {{0, {1}}}, 3, 1024 + 7, {1, 2}},
      // Page 1's IndexBlock cut after entry 1 whole, or in the middle of entry 1: a word whose
      // high byte is missing has 0xFF there and is empty.
      {"NextIndexCutAfterAWord", {{1, {1}}, {0, {5, 9, 7}}}, 256, kPage + 10, blocks({{1, 2, 5}, range(9, 254)}), 1},
      {"NextIndexCutInsideAWord", {{1, {1}}, {0, {5, 9, 7}}}, 256, kPage + 9, blocks({{1, 2}, range(5, 254)}), 1},
      {"FileShorterThanABlock", {{0, {1}}}, 1, 300, {}},
      {"IndexCutInsideTheFirstEntry", {{0, {1}}}, 1, 7, {}},
      {"EmptyFile", {{0, {1}}}, 1, 0, {}},
  };
}

class Chain : public testing::TestWithParam<ChainCase> {};

TEST_P(Chain, StreamIsTheListedBlocksThenEndOfData) {
  const ChainCase &c = GetParam();
  const Bytes file = cut(layout(c.pages, c.fileBlocks), c.size);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  const std::vector<int32_t> stream = readToEndOfData(s.charFile, s.context, 600);
  EXPECT_EQ(blocksRead(file, stream), std::vector<int32_t>(c.read.begin(), c.read.end()));
  std::vector<int32_t> expected = blocksOf(file, c.read);
  expected.resize(expected.size() + 601, -1);
  EXPECT_EQ(stream, expected);
  EXPECT_EQ(s.data().page, c.endPage);
}

TEST_P(Chain, StateAfterEveryByteFollowsTheReferenceReader) {
  const ChainCase &c = GetParam();
  const Bytes file = cut(layout(c.pages, c.fileBlocks), c.size);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  ChainModel model = ChainModel::of(file);
  EXPECT_TRUE(followsModel(s.charFile, s.context, model, blocksOf(file, c.read).size() + 700));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Chain, testing::ValuesIn(chainCases()),
                         [](const auto &info) { return info.param.name; });

// Only 1 continues: any other word leaves the stream reading on through the file, over the
// next IndexBlock and the blocks it lists, to the end.
class Continuation : public testing::TestWithParam<int16_t> {};

TEST_P(Continuation, OtherThanOneNeverSteps) {
  const Bytes file = layout({{GetParam(), {1, 2}}, {0, {300}}}, 301);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  const std::vector<int32_t> stream = readToEndOfData(s.charFile, s.context);
  std::vector<int32_t> all = blocksRead(file, stream);
  std::vector<int32_t> expected{1, 2};
  for (int n = 3; n <= 300; ++n) expected.push_back(n);
  EXPECT_EQ(all, expected);
  EXPECT_EQ(s.data().page, 0);
}

INSTANTIATE_TEST_SUITE_P(Words, Continuation,
                         testing::Values(int16_t{0}, int16_t{2}, int16_t{-1}, int16_t{0x0100}, int16_t{0x0101},
                                         int16_t{-32767}, int16_t{32767}));

// ---- Documents laid out by the writer --------------------------------------------------------

struct PackCase {
  std::string name;
  uint32_t blocks;  // logical blocks
  writer::PackOptions options;

  friend void PrintTo(const PackCase &c, std::ostream *os) { *os << c.name; }
};

Bytes logicalBytes(uint32_t blocks) {
  Bytes out(static_cast<size_t>(blocks) * kBlock);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 13 + i / kBlock * 29 + 5);
  return out;
}

int16_t wordAt(const Bytes &file, size_t at) { return static_cast<int16_t>(file[at] | file[at + 1] << 8); }

// The stream a packed document gives, from how the chain reads rather than how it is stepped:
// each page's blocks; after a page whose last entry is empty the block that physically follows
// its last used block; after the last page the rest of the file.
std::vector<int32_t> packedStream(const writer::Packed &packed, const Bytes &logical, uint32_t perPage) {
  std::vector<int32_t> out;
  const auto count = static_cast<uint32_t>(packed.blocks.size());
  for (uint32_t page = 0; page < packed.pages; ++page) {
    const uint32_t first = page * perPage;
    const uint32_t end = std::min(count, first + perPage);
    for (size_t i = first * kBlock; i < end * kBlock; ++i) out.push_back(logical[i]);
    const size_t after = (static_cast<size_t>(packed.blocks[end - 1]) + 1) * kBlock;
    const bool lastPage = page + 1 == packed.pages;
    if (!lastPage && wordAt(packed.file, page * kPage + 6 + 2 * 252) > 0) continue;
    const size_t stop = lastPage ? packed.file.size() : std::min(packed.file.size(), after + kBlock);
    for (size_t i = after; i < stop; ++i) out.push_back(packed.file[i]);
    if (after >= packed.file.size()) break;  // read on past the end: end of data
  }
  return out;
}

class PackedChain : public testing::TestWithParam<PackCase> {};

TEST_P(PackedChain, StreamGivesTheLogicalBytesAndFollowsTheReferenceReader) {
  const PackCase &c = GetParam();
  const Bytes logical = logicalBytes(c.blocks);
  const writer::Packed packed = writer::pack(logical, c.options);
  ASSERT_GE(packed.file.size(), kPage);
  const std::vector<int32_t> expected = packedStream(packed, logical, c.options.perPage);

  Session s(packed.file);
  ASSERT_EQ(s.open(), 0);
  std::vector<int32_t> stream = readToEndOfData(s.charFile, s.context, 0);
  ASSERT_FALSE(stream.empty());
  stream.pop_back();
  ASSERT_EQ(stream.size(), expected.size());
  EXPECT_TRUE(stream == expected);
  EXPECT_EQ(s.data().page, static_cast<int16_t>(packed.pages - 1));

  Session again(packed.file);
  ASSERT_EQ(again.open(), 0);
  ChainModel model = ChainModel::of(packed.file);
  EXPECT_TRUE(followsModel(again.charFile, again.context, model, expected.size() + 600));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PackedChain,
    testing::Values(PackCase{"FullPageInOrder", 300, {}}, PackCase{"ExactlyOneFullPage", 253, {}},
                    PackCase{"ThreePagesShuffled", 600, {.seed = 7}}, PackCase{"Descending", 400, {.descending = true}},
                    PackCase{"ShuffledWithEmptyEntriesBetween", 420, {.perPage = 200, .seed = 3, .emptyEvery = 5}},
                    PackCase{"TrailingEmpties", 500, {.perPage = 250, .trailingEmpty = 3}},
                    PackCase{"ShuffledTrailingEmpties", 500, {.perPage = 120, .seed = 11, .trailingEmpty = 1}},
                    PackCase{"ShortPagesDescending", 300, {.perPage = 90, .descending = true}}),
    [](const auto &info) { return info.param.name; });

TEST(PageStep, AfterTheLastEntryOfAFullPageTheNextIndexBlockIsRead) {
  const Bytes logical = logicalBytes(300);
  const writer::Packed packed = writer::pack(logical, {.seed = 21});
  Session s(packed.file);
  ASSERT_EQ(s.open(), 0);
  for (uint32_t i = 0; i + 1 < 253 * kBlock; ++i) ASSERT_EQ(sam_getbyte(s.charFile, s.context), logical[i]) << i;
  EXPECT_EQ(s.data().save.slot, 253);
  EXPECT_EQ(s.data().save.blockOffset, 511);
  EXPECT_EQ(s.data().page, 0);

  EXPECT_EQ(sam_getbyte(s.charFile, s.context), logical[253 * kBlock - 1]);
  EXPECT_EQ(s.data().page, 1);
  EXPECT_EQ(s.data().save.slot, 1);
  EXPECT_EQ(s.data().save.blockOffset, 0);
  EXPECT_EQ(VwCharTell(s.charFile), packed.blocks[253] * kBlock);
  EXPECT_EQ(s.data().pageFirstLine, 1);
  EXPECT_EQ(s.data().indexHeader[0], 0);  // the writer signs IndexPage 0 only
  EXPECT_EQ(s.data().indexHeader[1], 0);
  EXPECT_EQ(s.data().index[0], static_cast<int16_t>(packed.blocks[253]));
  EXPECT_EQ(s.data().index[46], static_cast<int16_t>(packed.blocks[300 - 1]));
  EXPECT_EQ(s.data().index[47], 0);
  for (uint32_t i = 253 * kBlock; i < logical.size(); ++i) {
    ASSERT_EQ(sam_getbyte(s.charFile, s.context), logical[i]) << i;
  }
}

// ---- Block changes and end of data -----------------------------------------------------------

TEST(BlockChange, HappensRightAfterThe512thByte) {
  const Bytes file = layout({{0, {3, 1}}}, 4);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  const Bytes three = blockContent(3);
  EXPECT_EQ(s.bytes(511), std::vector<int32_t>(three.begin(), three.end() - 1));
  EXPECT_EQ(snapshot(s.charFile, s.context), (Snapshot{0, 3 * kBlock + 511, 1, 511, 0}));
  EXPECT_EQ(s.bytes(1), std::vector<int32_t>{three[511]});
  EXPECT_EQ(snapshot(s.charFile, s.context), (Snapshot{0, 1 * kBlock, 2, 0, 0}));
  const std::array<uint8_t, 24> save = s.record();  // savedPos 512: the next block's start
  EXPECT_EQ(std::vector<uint8_t>(save.begin(), save.begin() + 4), (std::vector<uint8_t>{0x00, 0x02, 0, 0}));
  EXPECT_EQ(save[10], 0);  // blockOffset
  EXPECT_EQ(save[11], 0);
  EXPECT_EQ(s.bytes(1), std::vector<int32_t>{blockContent(1)[0]});
  EXPECT_EQ(s.data().save.blockOffset, 1);
}

TEST(BlockChange, WithinTheBufferCallsNoHostOperation) {
  const Bytes file = layout({{0, {3, 2, 1}}}, 4);  // 2048 bytes: one buffer
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  const MemoryFile::Counts afterOpen = s.memory.counts;
  EXPECT_EQ(afterOpen.reads, 1u);
  EXPECT_EQ(afterOpen.seeks, 0u);
  EXPECT_EQ(s.bytes(3 * kBlock), blocksOf(file, {3, 2, 1}));
  EXPECT_EQ(s.memory.counts.reads, afterOpen.reads);
  EXPECT_EQ(s.memory.counts.seeks, afterOpen.seeks);
  EXPECT_EQ(s.memory.counts.tells, afterOpen.tells);
}

TEST(EndOfData, InsideABlockCountsOnWithoutABlockChange) {
  const Bytes file = cut(layout({{0, {1, 2}}}, 3), 512 + 100);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  const Bytes one = blockContent(1);
  EXPECT_EQ(s.bytes(100), std::vector<int32_t>(one.begin(), one.begin() + 100));
  EXPECT_EQ(s.bytes(500), std::vector<int32_t>(500, -1));
  EXPECT_EQ(s.data().save.blockOffset, 600);  // past 512, and no block change
  EXPECT_EQ(s.data().save.slot, 1);
  EXPECT_EQ(s.bytes(3), std::vector<int32_t>(3, -1));
}

TEST(EndOfData, ByteFFIsDataAndWordsAtTheEnd) {
  Bytes file = layout({{0, {1}}}, 2);
  file.resize(512 + 4);
  std::copy_n(Bytes{0xFF, 0xFF, 0xFF, 0x12}.begin(), 4, file.begin() + 512);  // then the end
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  EXPECT_EQ(sam_getbyte(s.charFile, s.context), 255);
  EXPECT_EQ(sam_getint(s.charFile, s.context), -1);     // FF FF: the same value as end of data
  EXPECT_EQ(sam_getbyte(s.charFile, s.context), 0x12);  // and still data after it
  EXPECT_EQ(sam_getint(s.charFile, s.context), -1);
  EXPECT_EQ(s.data().save.blockOffset, 6);  // both bytes of a word are taken, even at the end
  EXPECT_EQ(sam_getbyte(s.charFile, s.context), -1);
  EXPECT_EQ(s.data().save.blockOffset, 7);
  EXPECT_EQ(s.data().save.slot, 1);
}

struct WordCase {
  Bytes bytes;  // at the start of the data block; nothing after them when `endsThere`
  bool endsThere;
  int32_t word;

  friend void PrintTo(const WordCase &c, std::ostream *os) {
    *os << c.bytes.size() << " bytes" << (c.endsThere ? " at the end" : "") << " -> " << c.word;
  }
};

class Word : public testing::TestWithParam<WordCase> {};

TEST_P(Word, IsLittleEndianAndSigned) {
  const WordCase &c = GetParam();
  Bytes file = layout({{0, {1}}}, 2);
  std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + 512);
  if (c.endsThere) file.resize(512 + c.bytes.size());
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  EXPECT_EQ(sam_getint(s.charFile, s.context), c.word);
  EXPECT_EQ(s.data().save.blockOffset, 2);
}

INSTANTIATE_TEST_SUITE_P(Values, Word,
                         testing::Values(WordCase{{0x34, 0x12}, false, 0x1234}, WordCase{{0x00, 0x80}, false, -32768},
                                         WordCase{{0xFF, 0xFF}, false, -1}, WordCase{{0xFF, 0x7F}, false, 32767},
                                         WordCase{{0x80, 0x00}, false, 128},
                                         WordCase{{0x34}, true, static_cast<int16_t>(0xFF34)}, WordCase{{}, true, -1}));

TEST(Words, AcrossABlockChange) {
  Bytes file = layout({{0, {2, 1}}}, 3);
  file[2 * kBlock + 511] = 0x78;
  file[1 * kBlock] = 0x56;
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(511);
  EXPECT_EQ(sam_getint(s.charFile, s.context), 0x5678);
  EXPECT_EQ(s.data().save.slot, 2);
  EXPECT_EQ(s.data().save.blockOffset, 1);
}

// ---- An index that always continues ----------------------------------------------------------

// Each page of the ever-continuing file gives the block after its IndexBlock and steps; at page
// 32767 the chain stops stepping and reads on to the end of the file.
TEST(PageLimit, AChainThatAlwaysContinuesEndsAtPage32767) {
  GeneratedFile generated(kEverContinuingSize, everContinuingBytes);
  Reader r(generated.file());
  ASSERT_EQ(r.open(), 0);
  ChainModel model([](uint64_t at) -> int32_t { return at < kEverContinuingSize ? everContinuingByte(at) : -1; });
  const size_t bytes = 32767u * kBlock + (kEverContinuingSize - 32767ull * kPage - kBlock);
  EXPECT_TRUE(followsModel(r.charFile, r.context, model, bytes + 5));
  EXPECT_EQ(r.data().page, 32767);
  EXPECT_EQ(r.data().save.slot, 253);
  EXPECT_EQ(r.byte(), -1);
}

// ---- Host seeks that fail ---------------------------------------------------------------------

struct SeekFaultCase {
  std::string name;
  std::vector<PageSpec> pages;
  uint32_t fileBlocks;
  uint32_t failSeekTo;
  std::vector<uint32_t> read;

  friend void PrintTo(const SeekFaultCase &c, std::ostream *os) { *os << c.name; }
};

class SeekFault : public testing::TestWithParam<SeekFaultCase> {};

// A block change whose seek fails keeps the slot on its entry: the refill positions the file
// after all, and the next block change finds the same entry again.
TEST_P(SeekFault, IsNotReportedAndTheRefillPositionsAgain) {
  const SeekFaultCase &c = GetParam();
  const Bytes file = layout(c.pages, c.fileBlocks);
  MemoryFile memory(file);
  ProxyFile proxy(memory.file());
  proxy.failSeekTo = c.failSeekTo;
  Reader r(proxy.file());
  ASSERT_EQ(r.open(), 0);
  const std::vector<int32_t> stream = readToEndOfData(r.charFile, r.context);
  EXPECT_EQ(proxy.failSeekTo, -1) << "the seek never came";
  EXPECT_EQ(blocksRead(file, stream), std::vector<int32_t>(c.read.begin(), c.read.end()));
  EXPECT_EQ(std::count(proxy.seeks.begin(), proxy.seeks.end(), c.failSeekTo), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SeekFault,
    testing::Values(SeekFaultCase{"AtTheOpen", {{0, {5, 6}}}, 8, 5 * kBlock, {5, 5, 6, 7}},
                    SeekFaultCase{
                        "AtABlockChange", {{0, {1, 20, 2}}}, 21, 20 * kBlock, blocks({{1, 20, 20}, range(2, 20)})},
                    SeekFaultCase{"AtAPageStep", {{1, {200}}, {0, {260}}}, 261, kPage, {200, 201, 260}}),
    [](const auto &info) { return info.param.name; });

TEST(SeekFaults, AtTheOpenLeavesTheSlotOnTheEntry) {
  const Bytes file = layout({{0, {0, 5, 6}}}, 8);
  MemoryFile memory(file);
  ProxyFile proxy(memory.file());
  proxy.failSeekTo = 5 * kBlock;
  Reader r(proxy.file());
  ASSERT_EQ(r.open(), 0);
  EXPECT_EQ(r.data().save.slot, 1);
  EXPECT_EQ(r.data().save.blockOffset, 0);
}

}  // namespace
}  // namespace samna::test
