// SPDX-License-Identifier: BSD-2-Clause
// The block structure as the writer lays it out: IndexBlock words, blocks placed by number and
// the placement pack chooses for a logical stream.
#include "samna_writer/container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace samna::writer {
namespace {

// Low byte first, then cast to signed, so FF FF reads as -1. The at() calls throw if the word lies
// past the end of the file.
int16_t wordAt(const Bytes &file, size_t at) { return static_cast<int16_t>(file.at(at) | file.at(at + 1) << 8); }

// Returns all kEntriesPerPage entries of a page's IndexBlock, unused ones included, so a
// comparison also proves the rest of the index. Three header words come first, hence the offset of
// 6.
std::vector<int16_t> entriesOf(const Bytes &file, uint32_t page) {
  std::vector<int16_t> entries;
  for (uint32_t i = 0; i < kEntriesPerPage; ++i) entries.push_back(wordAt(file, page * kPageSize + 6 + 2 * i));
  return entries;
}

// Logical bytes that differ from block to block and within each block.
Bytes pattern(size_t n) {
  Bytes out(n);
  // The cast keeps the sum modulo 256: block 0 begins 1, 8, 15. The i / kBlockSize term adds 13
  // per block, so neighbouring blocks do not simply repeat when the block size is a multiple of
  // 256.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / kBlockSize * 13 + 1);
  return out;
}

TEST(Image, IndexBlockWordsAreLittleEndianWithEntriesFromOffsetSix) {
  Image image;
  // Writing page 1 into an empty image makes it grow: page 0 is filled with zeros, and the file
  // ends right after page 1's IndexBlock.
  image.setIndex(1, {0x531A, -2, 0xBEEF, {1, -1, 0x1234}});
  const Bytes &file = image.bytes();
  ASSERT_EQ(file.size(), kPageSize + kBlockSize);
  const size_t at = kPageSize;
  EXPECT_EQ(Bytes(file.begin() + at, file.begin() + at + 12),
            (Bytes{0x1A, 0x53, 0xFE, 0xFF, 0xEF, 0xBE, 1, 0, 0xFF, 0xFF, 0x34, 0x12}));
  EXPECT_TRUE(std::all_of(file.begin() + at + 12, file.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(file.begin(), file.begin() + at, [](uint8_t b) { return b == 0; }));
  // An IndexBlock holds 253 entries, so 254 is the first count to be refused.
  EXPECT_THROW(image.setIndex(0, {kSignature, 0, 0, std::vector<int16_t>(254, 1)}), std::invalid_argument);
}

TEST(Image, BlocksGoAtTheirNumberPaddedWithZerosAndResizeCuts) {
  Image image;
  // Block 3 is written first to show that order does not matter: blocks 0 to 2 come into being as
  // a gap of zeros.
  image.setBlock(3, {9, 8, 7});
  image.setBlock(1, Bytes(kBlockSize, 0x55));
  image.setBlock(1, {1});  // rewriting clears the rest of the block
  Bytes file = image.bytes();
  ASSERT_EQ(file.size(), 4 * kBlockSize);
  EXPECT_EQ(file[kBlockSize], 1);
  EXPECT_EQ(std::count(file.begin() + kBlockSize + 1, file.begin() + 2 * kBlockSize, 0), kBlockSize - 1);
  EXPECT_EQ(Bytes(file.begin() + 3 * kBlockSize, file.begin() + 3 * kBlockSize + 4), (Bytes{9, 8, 7, 0}));
  EXPECT_THROW(image.setBlock(0, Bytes(kBlockSize + 1, 0)), std::invalid_argument);
  // The cut falls inside block 3 and leaves its first two bytes, 9 and 8.
  image.resize(3 * kBlockSize + 2);
  EXPECT_EQ(image.bytes().size(), 3 * kBlockSize + 2);
  EXPECT_EQ(image.bytes().back(), 8);
}

TEST(Pack, DataBlockNumbersSkipEveryIndexBlock) {
  // 507 is two full pages of 253 data blocks plus one. Blocks 0, 254 and 508 are IndexBlocks, so
  // the list jumps from 253 to 255 and from 507 to 509.
  const std::vector<uint32_t> numbers = dataBlockNumbers(507);
  ASSERT_EQ(numbers.size(), 507u);
  EXPECT_EQ(numbers[0], 1u);
  EXPECT_EQ(numbers[252], 253u);
  EXPECT_EQ(numbers[253], 255u);
  EXPECT_EQ(numbers[506], 509u);
  EXPECT_TRUE(std::none_of(numbers.begin(), numbers.end(), [](uint32_t n) { return n % kBlocksPerPage == 0; }));
}

TEST(Pack, FullPagesInFileOrderWithContinuationOnAllButTheLast) {
  const Bytes logical = pattern(300 * kBlockSize + 100);  // 301 blocks, the last one partial
  const Packed packed = pack(logical);
  ASSERT_EQ(packed.pages, 2u);
  EXPECT_EQ(packed.blocks, dataBlockNumbers(301));
  const Bytes &file = packed.file;
  EXPECT_EQ(wordAt(file, 0), static_cast<int16_t>(kSignature));
  // The second word is 1 when another IndexPage follows and 0 on the last one.
  EXPECT_EQ(wordAt(file, 2), 1);
  EXPECT_EQ(wordAt(file, kPageSize), 0);  // the signature only in IndexPage 0
  EXPECT_EQ(wordAt(file, kPageSize + 2), 0);

  std::vector<int16_t> first(kEntriesPerPage);
  std::iota(first.begin(), first.end(), 1);
  EXPECT_EQ(entriesOf(file, 0), first);
  std::vector<int16_t> second(kEntriesPerPage, 0);
  // Page 0 takes 253 of the 301 blocks, which leaves 48 for page 1, numbered 255 to 302. Its other
  // entries stay 0.
  std::iota(second.begin(), second.begin() + 48, 255);
  EXPECT_EQ(entriesOf(file, 1), second);

  // The file ends with the highest data block in full, though only 100 of its bytes are used.
  ASSERT_EQ(file.size(), (packed.blocks.back() + 1) * kBlockSize);
  for (size_t i = 0; i < packed.blocks.size(); ++i) {
    const size_t at = packed.blocks[i] * kBlockSize;
    const size_t n = std::min<size_t>(kBlockSize, logical.size() - i * kBlockSize);
    ASSERT_TRUE(std::equal(file.begin() + at, file.begin() + at + n, logical.begin() + i * kBlockSize)) << i;
  }
  EXPECT_TRUE(std::all_of(file.end() - (kBlockSize - 100), file.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Pack, ShuffledAndDescendingPlacementIsListedInReadingOrder) {
  const Bytes logical = pattern(20 * kBlockSize);
  struct Case {
    PackOptions options;
  };
  for (const PackOptions &options :
       {PackOptions{.perPage = 8, .seed = 5}, PackOptions{.perPage = 8, .descending = true},
        PackOptions{.perPage = 8, .seed = 5, .descending = true}}) {
    const Packed packed = pack(logical, options);
    // With 8 entries used per page, 20 blocks need three pages: 8, 8 and 4.
    ASSERT_EQ(packed.pages, 3u);
    std::vector<uint32_t> sorted = packed.blocks;
    std::sort(sorted.begin(), sorted.end());
    // All 20 blocks lie at numbers 1 to 20, inside page 0, even those that pages 1 and 2 list. An
    // entry may therefore name a block outside its own page.
    EXPECT_EQ(sorted, dataBlockNumbers(20));
    // Only the plain descending order can be predicted, 20 down to 1; for a seeded order it is
    // enough that it is not ascending.
    if (options.descending && options.seed == 0) {
      EXPECT_TRUE(std::is_sorted(packed.blocks.rbegin(), packed.blocks.rend()));
    } else {
      EXPECT_NE(packed.blocks, dataBlockNumbers(20));
    }
    for (uint32_t page = 0; page < 3; ++page) {
      const std::vector<int16_t> entries = entriesOf(packed.file, page);
      for (uint32_t i = 0; i < kEntriesPerPage; ++i) {
        const uint32_t logicalBlock = page * 8 + i;
        // Both limits are needed: entry 9 of page 0 gives logical block 9, which exists but
        // belongs to page 1, and entry 4 of page 2 gives 20, one past the end.
        const int16_t want = i < 8 && logicalBlock < 20 ? static_cast<int16_t>(packed.blocks[logicalBlock]) : 0;
        ASSERT_EQ(entries[i], want) << page << " " << i;
      }
      EXPECT_EQ(wordAt(packed.file, page * kPageSize + 2), page < 2 ? 1 : 0);
    }
    for (size_t i = 0; i < 20; ++i) {
      const size_t at = packed.blocks[i] * kBlockSize;
      ASSERT_TRUE(std::equal(logical.begin() + i * kBlockSize, logical.begin() + (i + 1) * kBlockSize,
                             packed.file.begin() + at));
    }
  }
  // The same seed must give the same file, so shuffled documents can be built again byte for byte.
  EXPECT_EQ(pack(logical, {.perPage = 8, .seed = 5}).file, pack(logical, {.perPage = 8, .seed = 5}).file);
}

TEST(Pack, EmptyEntriesAlternateZeroAndMinusOneBetweenAndAfterUsedOnes) {
  const Packed packed = pack(pattern(7 * kBlockSize), {.perPage = 4, .emptyEvery = 2, .trailingEmpty = 3});
  ASSERT_EQ(packed.pages, 2u);
  std::vector<int16_t> first(kEntriesPerPage, 0);
  // An empty entry follows each two used ones only while more used ones come on that page; then
  // the three trailing ones follow. The alternation runs on from one kind to the other: 0 between
  // 2 and 3, then -1, 0, -1.
  const std::vector<int16_t> head{1, 2, 0, 3, 4, -1, 0, -1};
  std::copy(head.begin(), head.end(), first.begin());
  EXPECT_EQ(entriesOf(packed.file, 0), first);
  std::vector<int16_t> second(kEntriesPerPage, 0);
  const std::vector<int16_t> tail{5, 6, 0, 7, -1, 0, -1};
  std::copy(tail.begin(), tail.end(), second.begin());
  EXPECT_EQ(entriesOf(packed.file, 1), second);
}

TEST(Pack, RejectsWhatNoIndexCanHold) {
  const Bytes logical = pattern(kBlockSize);
  EXPECT_THROW(pack(logical, {.perPage = 0}), std::invalid_argument);
  EXPECT_THROW(pack(logical, {.perPage = 254}), std::invalid_argument);
  // Used and trailing entries share the 253 places: 252 + 2 is one too many, while 252 + 1 just
  // fits.
  EXPECT_THROW(pack(pattern(252 * kBlockSize), {.perPage = 252, .trailingEmpty = 2}), std::invalid_argument);
  EXPECT_NO_THROW(pack(pattern(252 * kBlockSize), {.perPage = 252, .trailingEmpty = 1}));
  // Entries are signed 16-bit words, so the highest block number is 32767. Of those 32,768 blocks
  // 130 are IndexBlocks, which leaves 32,638 for data; this stream needs a few more.
  EXPECT_THROW(pack(Bytes(32768u * kBlockSize / 254 * 253 + 2 * kBlockSize, 0)), std::invalid_argument);
}

TEST(Pack, EmptyStreamStillHasIndexPageZero) {
  const Packed packed = pack({});
  EXPECT_EQ(packed.pages, 1u);
  EXPECT_TRUE(packed.blocks.empty());
  // With no data blocks the file is the IndexBlock alone, signature included.
  ASSERT_EQ(packed.file.size(), kBlockSize);
  EXPECT_EQ(wordAt(packed.file, 0), static_cast<int16_t>(kSignature));
  EXPECT_EQ(entriesOf(packed.file, 0), std::vector<int16_t>(kEntriesPerPage, 0));
}

}  // namespace
}  // namespace samna::writer
