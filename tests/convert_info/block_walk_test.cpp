// SPDX-License-Identifier: BSD-2-Clause
// The core's walk of the block chain against the filter's logical stream: writer-made documents
// over several IndexPages, shuffled, with empty and trailing empty entries, cut short, with
// blocks past the end; the walk without reading bytes; the bound on the stream.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "info_support.h"

namespace samna::test {
namespace {

using convert::info::BlockWalk;
using convert::info::IndexBlock;
using convert::info::WalkObserver;

Bytes noise(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (uint8_t &b : out) b = static_cast<uint8_t>(random());
  return out;
}

Bytes cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

struct Layout {
  std::string name;
  size_t logical;  // bytes of the logical stream
  writer::PackOptions options;
};

std::vector<Layout> layouts() {
  return {
      {"OneBlock", 100, {}},
      {"InFileOrder", 20 * kBlock, {}},
      {"ThreeFullPages", 3 * 253 * kBlock + 7, {}},
      {"Shuffled", 600 * kBlock, {253, 7}},
      {"SmallPagesShuffled", 90 * kBlock, {10, 3}},
      {"EmptyEntriesBetween", 300 * kBlock, {180, 0, 3}},
      {"TrailingEmpties", 40 * kBlock, {9, 0, 0, 2}},
      {"TrailingEmptiesShuffled", 40 * kBlock, {9, 11, 2, 1}},
      {"Descending", 30 * kBlock, {253, 0, 0, 0, true}},
      {"OnePerPage", 12 * kBlock, {1, 5}},
  };
}

TEST(BlockWalk, FollowsTheFilterOnWriterDocuments) {
  for (const Layout &l : layouts()) {
    SCOPED_TRACE(l.name);
    const Bytes file = writer::pack(noise(l.logical, 99), l.options).file;
    EXPECT_TRUE(sameStream(file));
  }
}

TEST(BlockWalk, FollowsTheFilterOnFilesCutShort) {
  for (const Layout &l : layouts()) {
    SCOPED_TRACE(l.name);
    const Bytes file = writer::pack(noise(l.logical, 5), l.options).file;
    for (size_t size : {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{513}, size_t{1023}, size_t{1024},
                        file.size() / 3, file.size() / 2 + 1, file.size() - 1}) {
      if (size > file.size()) continue;
      SCOPED_TRACE(size);
      EXPECT_TRUE(sameStream(cut(file, size)));
    }
  }
}

// Hand-made IndexPages: what the writer's packing never makes.
struct Chain {
  std::string name;
  std::vector<writer::IndexBlock> pages;
  uint32_t blocks;   // the file's length in blocks, every data block filled with noise
  size_t cutTo = 0;  // when not 0, the file is cut to this many bytes
};

writer::IndexBlock page(int16_t continuation, std::vector<int16_t> entries, uint16_t signature = 0x531A) {
  return {signature, continuation, 0, std::move(entries)};
}

std::vector<int16_t> repeated(int16_t block, size_t n) { return std::vector<int16_t>(n, block); }

std::vector<Chain> chains() {
  return {
      {"EmptyEntriesOfEveryKind", {page(0, {0, -1, 5, -32768, 0, 7})}, 9},
      {"RepeatedAndDescending", {page(0, {6, 2, 6, 6, 1})}, 7},
      {"NoUsedEntryReadsOnAt512", {page(0, {0, 0, -5})}, 4},
      {"NoUsedEntryAndItContinues", {page(1, {}), page(0, {300})}, 301},
      {"OtherSignature", {page(0, {2, 1}, 0x0102)}, 3},
      {"BlockPastTheEnd", {page(0, {1, 900, 2})}, 3},
      {"FirstBlockPastTheEnd", {page(0, {32767})}, 2},
      {"LastBlockCutShort", {page(0, {1, 2})}, 3, 512 + 512 + 200},
      {"StepToAPagePastTheEnd", {page(1, {1}), page(1, {2})}, 3},
      {"NextIndexBlockCutInAWord", {page(1, {1}), page(0, {2, 7, 4})}, 255, 254 * 512 + 9},
      {"NextIndexBlockCutAfterAWord", {page(1, {1}), page(0, {2, 7, 4})}, 255, 254 * 512 + 10},
      {"TrailingEmptyReadsOnIntoTheNextIndexBlock", {page(1, {253}), page(0, {255})}, 256},
      {"EntryPointsAtAnIndexBlock", {page(1, {254, 1}), page(0, {2})}, 255},
      {"FullPageRepeatingOneBlock", {page(1, repeated(3, 253)), page(0, {1})}, 255},
      {"ContinuesOnPagesWithoutEntries", {page(1, {}), page(1, {}), page(1, {})}, 3 * 254 + 2},
  };
}

Bytes build(const Chain &c) {
  writer::Image image;
  const Bytes data = noise(size_t{c.blocks} * kBlock, 17);
  for (uint32_t n = 1; n < c.blocks; ++n) {
    image.setBlock(n, Bytes(data.begin() + n * kBlock, data.begin() + (n + 1) * kBlock));
  }
  for (size_t p = 0; p < c.pages.size(); ++p) image.setIndex(static_cast<uint32_t>(p), c.pages[p]);
  image.resize(c.cutTo != 0 ? c.cutTo : size_t{c.blocks} * kBlock);
  return image.bytes();
}

TEST(BlockWalk, FollowsTheFilterOnHandMadeChains) {
  for (const Chain &c : chains()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(sameStream(build(c)));
  }
}

// What an observer is told, as text.
class Events : public WalkObserver {
 public:
  void indexPage(int16_t page, const IndexBlock &index, uint64_t streamOffset) override {
    log += "page " + std::to_string(page) + " at " + std::to_string(streamOffset) + " continues " +
           std::to_string(index.continues()) + "\n";
  }
  void readOn(int16_t page, uint64_t streamOffset, uint64_t fileOffset) override {
    log += "read on " + std::to_string(page) + " at " + std::to_string(streamOffset) + " from " +
           std::to_string(fileOffset) + "\n";
  }
  std::string log;
};

TEST(BlockWalk, TellsTheObserverOfPagesAndReadingOn) {
  const Bytes file = build({"", {page(1, {1, 2, 0}), page(1, {300}), page(0, {301})}, 2 * 254 + 1});
  Events events;
  host::MemoryFile memory(file);
  BlockWalk walk(memory.file(), file.size(), &events);
  while (walk.next() >= 0) {
  }
  // Page 0: blocks 1 and 2, then the 512 bytes after block 2; page 1: block 300 and the bytes
  // after it; page 2: block 301, then the bytes after it to the end of the file.
  EXPECT_EQ(events.log,
            "page 0 at 0 continues 1\n"
            "read on 0 at 1024 from 1536\n"
            "page 1 at 1536 continues 1\n"
            "read on 1 at 2048 from 154112\n"
            "page 2 at 2560 continues 0\n"
            "read on 2 at 3072 from 154624\n");
  EXPECT_EQ(walk.offset(), 3072 + file.size() - 154624);
  EXPECT_FALSE(walk.limited());
}

// finish() follows the chain a block at a time; it must end where reading every byte ends and
// tell the observer the same, from wherever it starts.
TEST(BlockWalk, FinishEndsWhereReadingEndsFromAnyPoint) {
  std::vector<Bytes> files;
  for (const Chain &c : chains()) files.push_back(build(c));
  files.push_back(writer::pack(noise(2 * 253 * kBlock, 1), {200, 4, 0, 3}).file);
  files.push_back(cut(files.back(), files.back().size() - 700));
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(f);
    host::MemoryFile memory(files[f]);
    Events read;
    BlockWalk all(memory.file(), files[f].size(), &read);
    while (all.next() >= 0) {
    }
    for (uint64_t start : {uint64_t{0}, uint64_t{1}, uint64_t{511}, uint64_t{512}, all.offset() / 2}) {
      SCOPED_TRACE(start);
      Events skipped;
      BlockWalk walk(memory.file(), files[f].size(), &skipped);
      for (uint64_t i = 0; i < start; ++i) walk.next();
      walk.finish();
      EXPECT_EQ(walk.offset(), all.offset());
      EXPECT_EQ(walk.fileOffset(), all.fileOffset());
      EXPECT_EQ(skipped.log, read.log);
      EXPECT_TRUE(walk.ended());
      EXPECT_EQ(walk.next(), -1);
    }
  }
}

TEST(BlockWalk, StopsAtItsLimitReadingOrFinishing) {
  const Bytes file = build({"", {page(0, repeated(1, 253))}, 2});
  host::MemoryFile memory(file);
  for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{512}, uint64_t{5000}}) {
    SCOPED_TRACE(limit);
    BlockWalk read(memory.file(), file.size(), nullptr, limit);
    uint64_t n = 0;
    while (read.next() >= 0) ++n;
    EXPECT_EQ(n, limit);
    EXPECT_TRUE(read.limited());
    BlockWalk skipped(memory.file(), file.size(), nullptr, limit);
    skipped.finish();
    EXPECT_EQ(skipped.offset(), limit);
    EXPECT_TRUE(skipped.limited());
  }
  BlockWalk whole(memory.file(), file.size(), nullptr, 253 * kBlock + 512);
  whole.finish();  // 253 times block 1, then reading on at the end of the file
  EXPECT_EQ(whole.offset(), 253 * kBlock);
  EXPECT_FALSE(whole.limited());
}

// Every IndexPage says another follows and lists block 1 on all its entries: 32768 pages, 4 GB
// of stream from a file of 4 GB that is never read whole.
void everRepeating(uint64_t at, uint8_t *out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t inPage = (at + i) % kPage;
    uint8_t b = static_cast<uint8_t>((at + i) * 13);
    if (inPage < kBlock) b = inPage == 2 ? 1 : inPage >= 6 && inPage % 2 == 0 ? 1 : 0;
    out[i] = b;
  }
}

TEST(BlockWalk, AChainThatRepeatsBlocksEndsAtTheStreamLimit) {
  GeneratedFile file(32768 * kPage, everRepeating);
  BlockWalk walk(file.file(), file.size);
  walk.finish();
  EXPECT_EQ(walk.offset(), convert::info::kStreamLimit);
  EXPECT_TRUE(walk.limited());
  // Only the IndexBlocks are read, a buffer each.
  EXPECT_LE(file.bytesRead, (convert::info::kStreamLimit / (253 * kBlock) + 2) * 4096);
  EXPECT_TRUE(sameStream(file.file(), file.size, 3 * kPage, false));
}

// Every IndexPage says another follows and lists no block: the stream reads 512 bytes after each
// IndexBlock and steps, up to IndexPage 32767, and reads on from there to the end of the file.
void everContinuing(uint64_t at, uint8_t *out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t inPage = (at + i) % kPage;
    out[i] = inPage < kBlock ? (inPage == 2 ? 1 : 0) : static_cast<uint8_t>((at + i) * 7 + (at + i) / kBlock);
  }
}

TEST(BlockWalk, NeverStepsPastIndexPage32767) {
  GeneratedFile file(32767 * kPage + kBlock + 612, everContinuing);
  Events events;
  BlockWalk walk(file.file(), file.size, &events);
  walk.finish();
  EXPECT_EQ(walk.page(), 32767);
  EXPECT_EQ(walk.offset(), 32767 * kBlock + 612);
  EXPECT_FALSE(walk.limited());
  EXPECT_NE(events.log.find("page 32767 at 16776704 continues 1\nread on 32767 at 16776704 from 4261283328\n"),
            std::string::npos);
  EXPECT_TRUE(sameStream(file.file(), file.size, 32768 * kBlock + 1024));
}

}  // namespace
}  // namespace samna::test
