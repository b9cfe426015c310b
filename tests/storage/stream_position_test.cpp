// SPDX-License-Identifier: BSD-2-Clause
// Recording a reading position and returning to it: the seek itself, restores on the loaded
// IndexPage (which load nothing) and on others in both directions, which page a position is
// taken to belong to, damaged save areas, and whole read calls started again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "documents.h"
#include "stream_support.h"

namespace samna::test {
namespace {

using host::MemoryFile;
using Save = std::array<uint8_t, 24>;

Save withPosition(Save save, int32_t savedPos) {
  std::memcpy(&save[0], &savedPos, 4);
  return save;
}

Save withSlot(Save save, int16_t slot) {
  std::memcpy(&save[8], &slot, 2);
  return save;
}

// VwSetData, then VwStreamSeek; its result.
int32_t restore(CharFile *f, SamProc *context, const Save &save) {
  VwSetData(save.data(), context);
  return VwStreamSeek(f, context);
}

std::vector<int32_t> fileFrom(const Bytes &file, size_t at, size_t n) {
  std::vector<int32_t> out;
  for (size_t i = at; i < at + n; ++i) out.push_back(i < file.size() ? file[i] : -1);
  return out;
}

std::vector<uint32_t> blocks(uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// ---- The seek --------------------------------------------------------------------------------

class Seek : public testing::TestWithParam<uint32_t> {};

TEST_P(Seek, PutsTheFileAtSavedPosAndBlockOffsetAtItsRemainder) {
  const uint32_t position = GetParam();
  const Bytes file = layout({{0, {1, 2, 3, 4, 5}}}, 6);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(700);
  const Save save = withPosition(s.save(), static_cast<int32_t>(position));
  EXPECT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(VwCharTell(s.charFile), position);
  EXPECT_EQ(s.data().save.blockOffset, static_cast<int16_t>(position % kBlock));
  EXPECT_EQ(s.data().save.savedPos, static_cast<int32_t>(position));
  EXPECT_EQ(s.data().page, 0);
  EXPECT_EQ(s.bytes(1), fileFrom(file, position, 1));
}

INSTANTIATE_TEST_SUITE_P(Positions, Seek,
                         testing::Values(0u, 1u, 511u, 512u, 1000u, 1535u, 1536u, 2051u, 3071u,
                                         100000u,       // past the end
                                         0xFFFFFFFFu),  // savedPos -1
                         testing::PrintToStringParamName());

// ---- On the loaded IndexPage ------------------------------------------------------------------

class SamePage : public testing::TestWithParam<size_t> {};

// The restore of a position on the loaded page reads no IndexBlock: within the buffer it calls
// no host operation at all, outside it one seek.
TEST_P(SamePage, RestoreLoadsNothingAndReadsOnAsBefore) {
  const size_t readOn = GetParam();
  const Bytes file = layout({{0, {7, 2, 11, 4, 9, 1, 3}}}, 12);
  Session reference(file);
  ASSERT_EQ(reference.open(), 0);
  reference.bytes(700);
  const std::vector<Snapshot> expected = trace(reference.charFile, reference.context, 1500);

  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(700);
  const Save save = s.record();
  s.bytes(readOn);
  const uint32_t position = static_cast<uint32_t>(s.data().save.savedPos);
  const bool buffered = position >= s.charFile->base && position - s.charFile->base < s.charFile->filled;
  ASSERT_EQ(buffered, readOn < 100);
  const SamData before = s.data();
  const MemoryFile::Counts counts = s.memory.counts;
  EXPECT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(s.memory.counts.reads, counts.reads);
  EXPECT_EQ(s.memory.counts.tells, counts.tells);
  EXPECT_EQ(s.memory.counts.seeks, counts.seeks + (readOn < 100 ? 0 : 1));
  EXPECT_EQ(std::memcmp(s.data().indexHeader, before.indexHeader, sizeof before.indexHeader), 0);
  EXPECT_EQ(std::memcmp(s.data().index, before.index, sizeof before.index), 0);
  EXPECT_EQ(s.save(), save);
  EXPECT_TRUE(sameTrace(expected, trace(s.charFile, s.context, 1500)));
}

INSTANTIATE_TEST_SUITE_P(ReadOn, SamePage, testing::Values(size_t{10}, size_t{1300}),
                         testing::PrintToStringParamName());

// ---- Across IndexPages -----------------------------------------------------------------------

struct AcrossCase {
  std::string name;
  uint32_t blocks;
  writer::PackOptions options;

  friend void PrintTo(const AcrossCase &c, std::ostream *os) { *os << c.name; }
};

class Across : public testing::TestWithParam<AcrossCase> {};

// Swaps two data blocks of a packed document, in the file and in the IndexBlocks.
void swapBlocks(writer::Packed &packed, uint32_t a, uint32_t b) {
  for (size_t i = 0; i < kBlock; ++i) std::swap(packed.file[a * kBlock + i], packed.file[b * kBlock + i]);
  for (uint32_t page = 0; page < packed.pages; ++page) {
    for (int e = 0; e < kEntries; ++e) {
      const size_t at = page * kPage + 6 + 2 * static_cast<size_t>(e);
      const auto entry = static_cast<uint32_t>(packed.file[at] | packed.file[at + 1] << 8);
      const uint32_t other = entry == a ? b : entry == b ? a : entry;
      packed.file[at] = static_cast<uint8_t>(other & 0xFF);
      packed.file[at + 1] = static_cast<uint8_t>(other >> 8);
    }
  }
  std::replace(packed.blocks.begin(), packed.blocks.end(), a, 0xFFFFFFFFu);
  std::replace(packed.blocks.begin(), packed.blocks.end(), b, a);
  std::replace(packed.blocks.begin(), packed.blocks.end(), 0xFFFFFFFFu, b);
}

// A packed document whose last block in reading order is the highest block of the file. After
// the last page's last used entry the stream reads on physically to the end of the file, so with
// every entry passed it may stand in any later block; a position there could belong to another
// page as well, and no position is left that two pages can hold.
writer::Packed packEndingOnTheHighestBlock(const Bytes &logical, const writer::PackOptions &options) {
  writer::Packed packed = writer::pack(logical, options);
  const uint32_t highest = *std::max_element(packed.blocks.begin(), packed.blocks.end());
  if (packed.blocks.back() != highest) swapBlocks(packed, packed.blocks.back(), highest);
  return packed;
}

// Positions recorded all through a document of several IndexPages, at block and page changes
// among them, and restored in a shuffled order, back and forth: each time the stream and its
// state go on exactly as they did after the recording.
TEST_P(Across, EveryRecordedPositionReadsOnAsBefore) {
  const AcrossCase &c = GetParam();
  Bytes logical(static_cast<size_t>(c.blocks) * kBlock);
  for (size_t i = 0; i < logical.size(); ++i) logical[i] = static_cast<uint8_t>(i * 5 + i / kBlock * 3);
  const writer::Packed packed = packEndingOnTheHighestBlock(logical, c.options);
  const Bytes &file = packed.file;
  ASSERT_EQ(packed.blocks.back(), *std::max_element(packed.blocks.begin(), packed.blocks.end()));
  constexpr size_t kSpan = 1100;  // over at least two block changes

  // A first reading: the stream, the state before each byte, and where to record.
  Session first(file);
  ASSERT_EQ(first.open(), 0);
  std::vector<Snapshot> states{snapshot(first.charFile, first.context)};  // states[k]: after k bytes
  std::vector<Snapshot> stream;
  while (stream.size() < logical.size() || stream.back().byte >= 0) {
    stream.push_back(snapshot(first.charFile, first.context, sam_getbyte(first.charFile, first.context)));
    states.push_back(snapshot(first.charFile, first.context));
    ASSERT_LT(stream.size(), 2 * file.size()) << "no end of data";
  }
  const size_t length = stream.size();
  const std::vector<Snapshot> tail = trace(first.charFile, first.context, kSpan);
  stream.insert(stream.end(), tail.begin(), tail.end());
  ASSERT_GT(states.back().page, 1);

  std::vector<size_t> at{0, 1, 511, 512, 513};
  for (size_t k = 7919; k < length; k += 7919) at.push_back(k);
  for (size_t k = 1; k < length; ++k) {
    const bool stepped = states[k].page != states[k - 1].page;
    const bool readOn = states[k].slot == 253 && states[k - 1].slot != 253;
    if (stepped || readOn) at.insert(at.end(), {k - 1, k, k + 1, k + 300});
  }
  at.push_back(length - 1);  // before the last byte of data
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  // Positions up to the last byte of data: one recorded at end of data has no true blockOffset.
  at.erase(std::find_if(at.begin(), at.end(), [&](size_t k) { return k >= length; }), at.end());
  ASSERT_GT(at.size(), 20u);

  // A second reading records there; then each position is restored in turn, back and forth.
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  std::vector<Save> saves;
  for (size_t k = 0, next = 0; next < at.size(); ++k) {
    if (k == at[next]) {
      saves.push_back(s.record());
      ++next;
    }
    sam_getbyte(s.charFile, s.context);
  }
  std::vector<size_t> order(saves.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(17));
  for (size_t i : order) {
    const size_t k = at[i];
    SCOPED_TRACE("position recorded after byte " + std::to_string(k));
    ASSERT_EQ(restore(s.charFile, s.context, saves[i]), 0);
    EXPECT_EQ(s.save(), saves[i]);
    EXPECT_EQ(snapshot(s.charFile, s.context), states[k]);
    const std::vector<Snapshot> expected(stream.begin() + static_cast<std::ptrdiff_t>(k),
                                         stream.begin() + static_cast<std::ptrdiff_t>(k + kSpan));
    ASSERT_TRUE(sameTrace(expected, trace(s.charFile, s.context, kSpan)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Across,
    testing::Values(AcrossCase{"FullPagesInOrder", 600, {}}, AcrossCase{"FullPagesShuffled", 600, {.seed = 9}},
                    AcrossCase{"TrailingEmptiesShuffled", 600, {.perPage = 200, .seed = 5, .trailingEmpty = 2}},
                    AcrossCase{"EmptiesBetweenDescending", 500, {.perPage = 180, .emptyEvery = 3, .descending = true}},
                    AcrossCase{"EightShortPages", 300, {.perPage = 40, .seed = 2}}),
    [](const auto &info) { return info.param.name; });

TEST(Across, RestoreThatChangesPageReadsTheIndexBlockOfThatPage) {
  const Bytes logical(600 * kBlock, 0x33);
  const writer::Packed packed = writer::pack(logical, {.seed = 3});
  Session s(packed.file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(100);
  const Save onPage0 = s.record();
  s.bytes(400 * kBlock);
  ASSERT_EQ(s.data().page, 1);
  const Save onPage1 = s.record();
  const SamData page1 = s.data();

  ASSERT_EQ(restore(s.charFile, s.context, onPage0), 0);
  EXPECT_EQ(s.data().page, 0);
  EXPECT_EQ(s.data().index[0], static_cast<int16_t>(packed.blocks[0]));
  EXPECT_EQ(s.data().index[252], static_cast<int16_t>(packed.blocks[252]));
  EXPECT_EQ(s.data().indexHeader[0], 0x531A);
  EXPECT_EQ(s.data().pageFirstLine, 1);

  const MemoryFile::Counts counts = s.memory.counts;
  ASSERT_EQ(restore(s.charFile, s.context, onPage1), 0);
  EXPECT_EQ(s.data().page, 1);
  EXPECT_EQ(std::memcmp(s.data().index, page1.index, sizeof page1.index), 0);
  EXPECT_EQ(std::memcmp(s.data().indexHeader, page1.indexHeader, sizeof page1.indexHeader), 0);
  EXPECT_GT(s.memory.counts.reads, counts.reads);  // an IndexBlock was read
}

// ---- Which page a position belongs to ----------------------------------------------------------

// Block 5 is listed by page 0 and page 2, at entry 0 both times. Stream: 5 7 8 | 6 300 301 | 5 510,
// where 8 and 301 are the blocks read on after a page's last used one. A position in block 5
// with slot 1 fits the loaded page when it lists 5 there, else the first page of the chain that
// does.
std::vector<PageSpec> sharedBlockPages() { return {{1, {5, 7}}, {1, {6, 300}}, {0, {5, 510}}}; }

struct ChoiceCase {
  std::string name;
  size_t loadAt;               // bytes read from the open before restoring: which page is loaded
  size_t recordAt;             // bytes read from the open before recording
  int16_t page;                // the page loaded after the restore
  std::vector<uint32_t> then;  // the blocks that follow the rest of the recorded one
  std::vector<PageSpec> pages = sharedBlockPages();
  uint32_t fileBlocks = 511;

  friend void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }
};

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, LoadedPageFirstThenTheChainFromPageZero) {
  const ChoiceCase &c = GetParam();
  const Bytes file = layout(c.pages, c.fileBlocks);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(c.recordAt);
  const Save save = s.record();
  const uint32_t position = VwCharTell(s.charFile);
  ASSERT_EQ(VwCharSeek(s.charFile, 0, VW_SEEK_SET), 0);
  ASSERT_EQ(s.open(), 0);
  s.bytes(c.loadAt);
  ASSERT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(s.data().page, c.page);
  std::vector<int32_t> expected = fileFrom(file, position, kBlock - position % kBlock);
  const std::vector<int32_t> then = blocksOf(file, c.then);
  expected.insert(expected.end(), then.begin(), then.end());
  EXPECT_EQ(s.bytes(expected.size()), expected);
}

constexpr size_t kInPage1 = 3 * kBlock + 10;  // block 6
constexpr size_t kInPage2 = 6 * kBlock + 10;  // the second block 5
INSTANTIATE_TEST_SUITE_P(
    Positions, Choice,
    testing::Values(
        ChoiceCase{"SharedBlockStaysOnTheLoadedPage", kInPage2, 6 * kBlock + 10, 2, {510}},
        ChoiceCase{"SharedBlockTakesTheFirstPageThatFits", kInPage1, 6 * kBlock + 10, 0, {7, 8, 6}},
        ChoiceCase{"BlockOfPageOneFromPageTwo", kInPage2, 4 * kBlock + 10, 1, {301, 5}},
        ChoiceCase{"ReadOnBlockOfPageZeroFromPageTwo", kInPage2, 2 * kBlock + 10, 0, {6, 300}},
        ChoiceCase{"ReadOnBlockOfPageOneFromPageZero", 10, 5 * kBlock + 10, 1, {5, 510}},
        ChoiceCase{"LastBlockOfPageTwoFromPageZero", 10, 7 * kBlock + 10, 2, {}},
        // A page that uses no entry holds the blocks after its IndexBlock, every entry
        // passed. Streams: 1 2 | 255 ... 299, and 1 2 | 255 | 600.
        ChoiceCase{"LastPageWithoutEntries", 10, 7 * kBlock + 10, 1, blocks(261, 299), {{1, {1}}, {0, {}}}, 300},
        ChoiceCase{"MiddlePageWithoutEntries", 10, 2 * kBlock + 10, 1, {600}, {{1, {1}}, {1, {}}, {0, {600}}}, 601},
        ChoiceCase{"BackFromAfterAPageWithoutEntries",
                   3 * kBlock + 10,
                   10,
                   0,
                   {2, 255, 600},
                   {{1, {1}}, {1, {}}, {0, {600}}},
                   601}),
    [](const auto &info) { return info.param.name; });

// ---- Damaged save areas ------------------------------------------------------------------------

// Stream: 3 1 2 3(read on) | 260. A position in block 1, 100 bytes in, whose slot is replaced.
struct SlotCase {
  int16_t slot;
  std::vector<uint32_t> then;  // the blocks after the rest of block 1
  int16_t slotAfter;           // after the first block change
  int16_t pageAfter;

  friend void PrintTo(const SlotCase &c, std::ostream *os) { *os << "slot " << c.slot; }
};

class RestoredSlot : public testing::TestWithParam<SlotCase> {};

TEST_P(RestoredSlot, OutsideItsRangeCountsAsTheNearestEnd) {
  const SlotCase &c = GetParam();
  const Bytes file = layout({{1, {3, 1, 2}}, {0, {260}}}, 261);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(kBlock + 100);
  const Save save = withSlot(s.record(), c.slot);
  s.bytes(600);  // into block 2, page 0 still loaded
  ASSERT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(s.data().page, 0);
  EXPECT_EQ(VwCharTell(s.charFile), kBlock + 100);
  EXPECT_EQ(s.bytes(kBlock - 100), fileFrom(file, kBlock + 100, kBlock - 100));
  EXPECT_EQ(s.data().save.slot, c.slotAfter);
  EXPECT_EQ(s.data().page, c.pageAfter);
  std::vector<int32_t> expected = blocksOf(file, c.then);
  expected.resize(expected.size() + 3, -1);
  EXPECT_EQ(s.bytes(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Slots, RestoredSlot,
                         testing::Values(SlotCase{-5, {3, 1, 2, 3, 260}, 1, 0},
                                         SlotCase{-32768, {3, 1, 2, 3, 260}, 1, 0},
                                         SlotCase{0, {3, 1, 2, 3, 260}, 1, 0}, SlotCase{253, {260}, 1, 1},
                                         SlotCase{254, {260}, 1, 1}, SlotCase{300, {260}, 1, 1},
                                         SlotCase{32767, {260}, 1, 1}));

// A position that no page of the chain can hold leaves the loaded page as it is.
struct MadeUpCase {
  std::string name;
  int32_t savedPos;
  int16_t slot;

  friend void PrintTo(const MadeUpCase &c, std::ostream *os) { *os << c.name; }
};

class MadeUp : public testing::TestWithParam<MadeUpCase> {};

TEST_P(MadeUp, FitsNoPageAndTheLoadedPageStays) {
  const MadeUpCase &c = GetParam();
  Bytes logical(300 * kBlock);
  for (size_t i = 0; i < logical.size(); ++i) logical[i] = static_cast<uint8_t>(i * 3 + i / kBlock);
  const Bytes file = writer::pack(logical).file;  // in file order
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(260 * kBlock);
  ASSERT_EQ(s.data().page, 1);
  const SamData before = s.data();
  const Save save = withSlot(withPosition(s.record(), c.savedPos), c.slot);
  ASSERT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(s.data().page, 1);
  EXPECT_EQ(std::memcmp(s.data().indexHeader, before.indexHeader, sizeof before.indexHeader), 0);
  EXPECT_EQ(std::memcmp(s.data().index, before.index, sizeof before.index), 0);
  const auto position = static_cast<uint32_t>(c.savedPos);
  EXPECT_EQ(VwCharTell(s.charFile), position);
  EXPECT_EQ(s.data().save.blockOffset, static_cast<int16_t>(position % kBlock));
  // Page 1 has no used entry from the slot on: the stream reads on through the file.
  EXPECT_EQ(s.bytes(2000), fileFrom(file, position, 2000));
  EXPECT_EQ(s.data().page, 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, MadeUp,
                         testing::Values(MadeUpCase{"BlockListedNowhereAtThatSlot", 7 * 512 + 5, 100},
                                         MadeUpCase{"PastTheEnd", 400 * 512, 1}, MadeUpCase{"SavedPosMinusOne", -1, 5}),
                         [](const auto &info) { return info.param.name; });

// The search follows the chain: the IndexBlock of a page after one that does not continue is
// never loaded, even where its entries would hold the position.
class ChainEnd : public testing::TestWithParam<int16_t> {};

TEST_P(ChainEnd, SearchStopsAtAPageThatDoesNotContinue) {
  const int16_t continuation = GetParam();
  const Bytes file = layout({{continuation, {1}}, {0, {260}}}, 261);
  Session s(file);
  ASSERT_EQ(s.open(), 0);
  s.bytes(100);
  const uint32_t position = 260 * kBlock + 4;
  const Save save = withSlot(withPosition(s.record(), static_cast<int32_t>(position)), 1);  // page 1's entry 0
  ASSERT_EQ(restore(s.charFile, s.context, save), 0);
  EXPECT_EQ(s.data().page, continuation == 1 ? 1 : 0);
  EXPECT_EQ(s.data().index[0], continuation == 1 ? 260 : 1);
  EXPECT_EQ(VwCharTell(s.charFile), position);
  EXPECT_EQ(s.bytes(kBlock), fileFrom(file, position, kBlock));
}

INSTANTIATE_TEST_SUITE_P(Continuation, ChainEnd, testing::Values(int16_t{0}, int16_t{1}, int16_t{2}));

// ---- Restores on a chain that never stops continuing -------------------------------------------

TEST(PageLimit, RestoreSearchesNoFurtherThanPage32767) {
  GeneratedFile generated(kEverContinuingSize, everContinuingBytes);
  Reader r(generated.file());
  ASSERT_EQ(r.open(), 0);
  Save save{};
  VwStreamTell(r.charFile, r.context);
  VwGetData(save.data(), r.context);

  // Fits no page: every page is searched once, and page 0 stays.
  const uint32_t madeUp = 1000 * kBlock + 3;
  ASSERT_EQ(restore(r.charFile, r.context, withSlot(withPosition(save, static_cast<int32_t>(madeUp)), 7)), 0);
  EXPECT_EQ(r.data().page, 0);
  EXPECT_EQ(VwCharTell(r.charFile), madeUp);
  EXPECT_EQ(r.data().save.blockOffset, 3);

  // The block after page 32767's IndexBlock, every entry passed: that page is loaded, and at the
  // block change the chain reads on, page 32767 being the last there is.
  const uint32_t last = (32767u * 254 + 1) * kBlock + 20;
  ASSERT_EQ(restore(r.charFile, r.context, withSlot(withPosition(save, static_cast<int32_t>(last)), 253)), 0);
  EXPECT_EQ(r.data().page, 32767);
  for (uint64_t at = last; at < kEverContinuingSize; ++at) ASSERT_EQ(r.byte(), everContinuingByte(at)) << at;
  EXPECT_EQ(r.byte(), -1);
  EXPECT_EQ(r.data().page, 32767);
  EXPECT_EQ(r.data().save.slot, 253);
}

// ---- A host seek that fails during the restore ------------------------------------------------

TEST(RestoreSeekFault, IsNotReportedAndTheRefillPositionsAgain) {
  const Bytes file = layout({{0, {1, 9, 2, 8, 3}}}, 10);
  MemoryFile referenceMemory(file);
  Reader reference(referenceMemory.file());
  ASSERT_EQ(reference.open(), 0);
  for (int i = 0; i < 700; ++i) reference.byte();
  const std::vector<Snapshot> expected = trace(reference.charFile, reference.context, 2000);

  MemoryFile memory(file);
  ProxyFile proxy(memory.file());
  Reader r(proxy.file());
  ASSERT_EQ(r.open(), 0);
  for (int i = 0; i < 700; ++i) r.byte();
  VwStreamTell(r.charFile, r.context);
  Save save{};
  VwGetData(save.data(), r.context);
  const uint32_t position = VwCharTell(r.charFile);  // in block 9
  for (int i = 0; i < 1500; ++i) r.byte();
  proxy.failSeekTo = position;
  EXPECT_EQ(restore(r.charFile, r.context, save), 0);
  EXPECT_EQ(proxy.failSeekTo, -1) << "the seek never came";
  EXPECT_TRUE(sameTrace(expected, trace(r.charFile, r.context, 2000)));
  EXPECT_EQ(std::count(proxy.seeks.begin(), proxy.seeks.end(), position), 2);
}

// ---- Whole read calls --------------------------------------------------------------------------

// A document over several IndexPages read one paragraph per call, the position recorded before
// every call; restored in a shuffled order, each read call gives the same output calls and leaves
// the same save area as the first time.
TEST(ReadCalls, RestoredPositionsRepeatEachReadCall) {
  writer::Records records;
  records.bodyStart();
  for (int i = 0; i < 2400; ++i) {
    records.text("Paragraph " + std::to_string(i) + " " +
                 std::string(80 + static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26)) + "\x11");
  }
  records.end();
  const Bytes file = document(records, {.seed = 13});  // full pages: no read-on inside the records
  ASSERT_GT(file.size(), 2 * kPage);

  Session s(file);
  s.recorder.breakAnswer = [](int) { return 1; };
  ASSERT_EQ(s.open(), 0);
  std::vector<Save> before, after;
  std::vector<std::string> output;
  std::vector<int16_t> pages;
  while (!s.ended()) {
    ASSERT_LT(before.size(), 5000u);
    before.push_back(s.record());
    pages.push_back(s.data().page);
    s.recorder.clear();
    ASSERT_EQ(s.read(), 0);
    output.push_back(s.text());
    after.push_back(s.save());
  }
  ASSERT_GE(output.size(), 2400u);
  ASSERT_GE(pages.back(), 2);

  std::vector<size_t> order(before.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  order.resize(400);
  for (size_t i : order) {
    SCOPED_TRACE("read call " + std::to_string(i));
    s.recorder.clear();
    s.restore(before[i]);
    EXPECT_EQ(s.data().page, pages[i]);
    ASSERT_EQ(s.read(), 0);
    EXPECT_EQ(s.text(), output[i]);
    EXPECT_EQ(s.save(), after[i]);
  }
}

}  // namespace
}  // namespace samna::test
