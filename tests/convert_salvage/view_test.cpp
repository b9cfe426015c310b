// SPDX-License-Identifier: BSD-2-Clause
// The repaired view as a file: its IndexBlocks and data blocks byte for byte, its BlockFile
// operations, and each repair on a document made to show it, with its warning, its gap and
// the text read through the filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "damage_corpus.h"
#include "info/info.h"
#include "reading.h"
#include "salvage/salvage.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

using convert::Paragraph;
using convert::salvage::Mode;
using convert::salvage::RepairedView;
using writer::Bytes;

constexpr size_t kBlock = 512;

Bytes allOf(BlockFile *file, uint64_t size) {
  Bytes out(size);
  EXPECT_EQ(file->seek(file, VW_SEEK_SET, 0), 0);
  uint32_t got = 0;
  EXPECT_EQ(file->read(file, out.data(), static_cast<uint32_t>(size), &got), 0);
  EXPECT_EQ(got, size);
  return out;
}

uint32_t word(const Bytes &b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }

// The view's reading order, from its own IndexBlocks.
std::vector<uint32_t> chainOf(const Bytes &view) {
  std::vector<uint32_t> chain;
  for (size_t page = 0;; ++page) {
    const size_t at = page * 254 * kBlock;
    for (size_t e = 0; e < 253; ++e) {
      if (const uint32_t block = word(view, at + 6 + 2 * e)) chain.push_back(block);
    }
    if (word(view, at + 2) != 1) break;
  }
  return chain;
}

const convert::Warning *warningAbout(const RepairedView &view, uint32_t block, const std::string &what) {
  for (const convert::Warning &w : view.repairs().items) {
    // A block past the end of the file is named, and found at the entry that lists it.
    const bool about = w.fileOffset == static_cast<int64_t>(block * kBlock) ||
                       w.message.rfind("block " + std::to_string(block) + ",", 0) == 0;
    if (w.kind == "salvage" && about && w.message.find(what) != std::string::npos) {
      return &w;
    }
  }
  return nullptr;
}

class View : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reading_ = new DocumentReading();
    document_ = new writer::Packed(corpus::proseDocument({.seed = 7, .paragraphs = 420}));
  }
  static void TearDownTestSuite() {
    delete reading_;
    delete document_;
  }

  static DocumentReading *reading_;
  static writer::Packed *document_;
};

DocumentReading *View::reading_ = nullptr;
writer::Packed *View::document_ = nullptr;

TEST_F(View, OfAnIntactDocumentListsItsBlocksAsTheyStand) {
  const Bytes &file = document_->file;
  ASSERT_EQ(document_->pages, 2U);
  for (const Mode mode : {Mode::kChain, Mode::kAll}) {
    host::MemoryFile memory(file);
    const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), mode);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->repairs().any());
    EXPECT_EQ(view->stats().kept, document_->blocks.size());
    EXPECT_EQ(view->stats().dropped + view->stats().carved + view->stats().gaps + view->stats().bridges, 0U);
    EXPECT_EQ(view->stats().streamBytes, document_->blocks.size() * kBlock);

    const Bytes bytes = allOf(view->file(), view->size());
    EXPECT_EQ(bytes.size(), file.size());
    // IndexBlock 0 with the signature and IndexBlock 1 the last; the data blocks as the file has them.
    EXPECT_EQ(word(bytes, 0), 0x531AU);
    EXPECT_EQ(word(bytes, 2), 1U);
    EXPECT_EQ(word(bytes, 254 * kBlock + 2), 0U);
    EXPECT_EQ(chainOf(bytes), document_->blocks);
    for (const uint32_t b : document_->blocks) {
      EXPECT_TRUE(std::equal(file.begin() + b * kBlock, file.begin() + (b + 1) * kBlock, bytes.begin() + b * kBlock))
          << b;
      EXPECT_FALSE(view->synthetic(b));
      EXPECT_FALSE(view->startsAfterGap(b));
    }
    EXPECT_TRUE(view->synthetic(0));
    EXPECT_TRUE(view->synthetic(254));

    const std::vector<Paragraph> plain = reading_->read(file), salvaged = reading_->read(view->file());
    ASSERT_EQ(salvaged.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(fingerprint(salvaged[i]), fingerprint(plain[i])) << i;
  }
}

TEST_F(View, IsAFileOfItsOwn) {
  const Bytes &file = document_->file;
  host::MemoryFile memory(file), other(file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  BlockFile *f = view->file();
  uint32_t at = 1;
  EXPECT_EQ(f->seek(f, VW_SEEK_END, 0), 0);
  EXPECT_EQ(f->tell(f, &at), 0);
  EXPECT_EQ(at, view->size());
  uint8_t buffer[100];
  uint32_t got = 7;
  EXPECT_EQ(f->read(f, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0U);  // nothing past the end
  EXPECT_EQ(f->seek(f, VW_SEEK_END, -10), 0);
  EXPECT_EQ(f->read(f, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 10U);
  EXPECT_EQ(f->seek(f, VW_SEEK_CUR, -20), 0);
  EXPECT_EQ(f->tell(f, &at), 0);
  EXPECT_EQ(at, view->size() - 20);
  EXPECT_NE(f->seek(f, VW_SEEK_CUR, -static_cast<int32_t>(view->size())), 0);
  EXPECT_EQ(f->open, nullptr);
  EXPECT_EQ(f->close(f), 0);
  // A second reader over another handle on the file reads the same view.
  EXPECT_EQ(allOf(view->fileOver(other.file()), view->size()), allOf(view->file(), view->size()));
}

// Each way a listed block is left out: its warning names it at its offset, the view reads past
// it, and the block after it begins after a gap.
TEST_F(View, LeavesOutListedBlocksThatHoldNoRecords) {
  const std::vector<uint32_t> &blocks = document_->blocks;
  const uint32_t middle = blocks[100];
  const uint32_t highest = *std::max_element(blocks.begin(), blocks.end());
  std::mt19937 rng(3);
  Bytes noise(kBlock);
  for (uint8_t &b : noise) b = static_cast<uint8_t>(rng());
  struct Case {
    const char *name;
    uint32_t block;
    std::function<void(Bytes &)> damage;
    const char *why;
  } cases[] = {
      {"zeroed", middle, [&](Bytes &f) { std::fill_n(f.begin() + middle * kBlock, kBlock, 0); }, "holds only zeros"},
      {"overwritten", middle, [&](Bytes &f) { std::copy(noise.begin(), noise.end(), f.begin() + middle * kBlock); },
       "holds no records"},
      {"cut short", highest, [&](Bytes &f) { f.resize(highest * kBlock + 300); },
       "is cut short by the end of the file"},
      {"past the end", highest, [&](Bytes &f) { f.resize(highest * kBlock); }, "lies past the end of the file"},
      {"listed again", blocks[20],
       [&](Bytes &f) { f[6 + 2 * 30] = blocks[20] & 0xFF, f[7 + 2 * 30] = blocks[20] >> 8; }, "is listed again"},
  };
  for (const Case &c : cases) {
    Bytes file = document_->file;
    c.damage(file);
    host::MemoryFile memory(file);
    const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), Mode::kChain);
    ASSERT_NE(view, nullptr) << c.name;
    EXPECT_NE(warningAbout(*view, c.block, c.why), nullptr) << c.name;
    EXPECT_EQ(view->stats().dropped, 1U) << c.name;
    EXPECT_EQ(view->stats().carved, 0U) << c.name;
    const std::vector<uint32_t> chain = chainOf(allOf(view->file(), view->size()));
    const bool again = std::string(c.name) == "listed again";
    // (A bridge may take the number of a block past the end of the file.)
    const auto read =
        std::count_if(chain.begin(), chain.end(), [&](uint32_t b) { return b == c.block && !view->synthetic(b); });
    EXPECT_EQ(read, again ? 1 : 0) << c.name;
    // The block the damaged entry was followed by begins after a gap.
    const size_t entry =
        again ? 30 : static_cast<size_t>(std::find(blocks.begin(), blocks.end(), c.block) - blocks.begin());
    if (entry + 1 < blocks.size()) {
      EXPECT_TRUE(view->startsAfterGap(blocks[entry + 1])) << c.name;
    }
    const convert::InfoReport info = convert::inspect(view->file(), view->size());
    EXPECT_FALSE(info.findings.any()) << c.name << ": " << info.findings.items.front().message;
    EXPECT_TRUE(info.contents.endRecord) << c.name;
  }
}

// A text line that goes on across a lost block: the paragraph keeps its beginning and its end,
// joined by a space, and holds nothing the document does not.
TEST_F(View, BridgesAGapInsideAParagraph) {
  writer::Records r;
  r.bodyStart();
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::string line = "line " + std::to_string(100 + i) + " of one paragraph that goes on and on and on";
    text += (i == 0 ? "" : " ") + line;
    r.text(i == 39 ? line + "\x11" : line);
  }
  r.end();
  writer::Packed packed = writer::pack(r.bytes(), {.seed = 9});
  const std::vector<Paragraph> intact = reading_->read(packed.file);
  ASSERT_EQ(intact.size(), 1U);
  std::fill_n(packed.file.begin() + packed.blocks[2] * kBlock, kBlock, 0);

  host::MemoryFile memory(packed.file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), packed.file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->stats().gaps, 1U);
  EXPECT_EQ(view->stats().bridges, 1U);
  EXPECT_TRUE(view->startsAfterGap(packed.blocks[3]));
  EXPECT_TRUE(view->gapBetween(packed.blocks[1], packed.blocks[3]));
  EXPECT_TRUE(view->gapBetween(packed.blocks[1], packed.blocks[4]));
  EXPECT_FALSE(view->gapBetween(packed.blocks[0], packed.blocks[1]));
  EXPECT_FALSE(view->gapBetween(packed.blocks[3], packed.blocks[4]));
  EXPECT_FALSE(view->gapBetween(packed.blocks[4], packed.blocks[1]));
  std::vector<uint64_t> gaps;
  const std::vector<Paragraph> salvaged = reading_->read(*view, gaps);
  ASSERT_EQ(salvaged.size(), 1U);
  const std::string got = textOf(salvaged[0]), whole = textOf(intact[0]);
  // Block 2 of the stream held bytes 1024 to 1535: 7 lines or so are gone, about 350 characters.
  ASSERT_LT(got.size(), whole.size() - 300);
  size_t same = 0;
  while (same < got.size() && got[same] == whole[same]) ++same;
  size_t tail = 0;
  while (tail < got.size() && got[got.size() - 1 - tail] == whole[whole.size() - 1 - tail]) ++tail;
  EXPECT_GT(same, 600U);
  EXPECT_GT(tail, 900U);
  EXPECT_GE(same + tail, got.size() - 1);  // at most the joining space between them
  // A reader that marks the gap where its position passes it marks it there.
  ASSERT_EQ(gaps.size(), 1U);
  EXPECT_GE(gaps[0], got.size() - tail - 1);
  EXPECT_LE(gaps[0], same + 1);
  for (const std::string &w : wordsOf(got)) EXPECT_NE(whole.find(w), std::string::npos) << w;
}

TEST_F(View, ReadsOnPastAContinuationWordThatIsLost) {
  Bytes file = document_->file;
  file[2] = 0;  // IndexPage 0 says it is the last
  const std::vector<Paragraph> intact = reading_->read(document_->file);
  host::MemoryFile memory(file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(warningAbout(*view, 0, "says its IndexPage is the last"), nullptr);
  EXPECT_EQ(view->stats().kept, document_->blocks.size());
  const std::vector<Paragraph> salvaged = reading_->read(view->file());
  ASSERT_EQ(salvaged.size(), intact.size());
  for (size_t i = 0; i < intact.size(); ++i) EXPECT_EQ(fingerprint(salvaged[i]), fingerprint(intact[i])) << i;
}

TEST_F(View, EndsADocumentWhoseEndIsLost) {
  Bytes file = document_->file;
  const uint32_t last = document_->blocks.back();
  std::fill_n(file.begin() + last * kBlock, kBlock, 0);
  host::MemoryFile memory(file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  const uint32_t before = document_->blocks[document_->blocks.size() - 2];
  EXPECT_NE(warningAbout(*view, before, "end record is missing"), nullptr);
  const convert::InfoReport info = convert::inspect(view->file(), view->size());
  EXPECT_TRUE(info.contents.endRecord);
  EXPECT_FALSE(info.findings.any());
}

// A file that goes on past the last block a chain can name (16 MiB) has no blocks past its end
// for the end the view makes: that end goes into a block of the file the chain does not read.
TEST_F(View, EndsADocumentWhoseEndIsLostInAFileLongerThanAChainReaches) {
  Bytes file = document_->file;
  const uint32_t last = document_->blocks.back();
  std::fill_n(file.begin() + last * kBlock, kBlock, 0);
  file.resize(size_t{32768 + 100} * kBlock, 0);
  host::MemoryFile memory(file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  const std::vector<uint32_t> chain = chainOf(allOf(view->file(), view->size()));
  ASSERT_FALSE(chain.empty());
  EXPECT_LT(chain.back(), 32768U);
  EXPECT_TRUE(view->synthetic(chain.back()));
  const convert::InfoReport info = convert::inspect(view->file(), view->size());
  EXPECT_TRUE(info.contents.endRecord);
  EXPECT_FALSE(info.findings.any());
}

// IndexBlock 0 gone, signature and all: every block is carved, and the records they hold put
// them back in their order, the one that begins the document first.
TEST_F(View, CarvesTheBlocksOfALostIndexPageInTheirOrder) {
  writer::Records r;
  r.bodyStart();
  for (int i = 0; i < 300; ++i) r.text("sentence " + std::to_string(i) + " of a document that lost its index\x11");
  r.end();
  writer::Packed packed = writer::pack(r.bytes(), {.seed = 12});
  ASSERT_EQ(packed.pages, 1U);
  std::fill_n(packed.file.begin(), kBlock, 0);
  host::MemoryFile memory(packed.file);
  const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), packed.file.size(), Mode::kChain);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->stats().lostPages, 1U);
  EXPECT_EQ(view->stats().kept, 0U);
  EXPECT_EQ(view->stats().carved, packed.blocks.size());
  EXPECT_NE(warningAbout(*view, 0, "IndexBlock 0 holds only zeros"), nullptr);
  // Each carved block is named where the view's stream reads it.
  for (const uint32_t b : packed.blocks) {
    const convert::Warning *w = warningAbout(*view, b, "is listed by no IndexPage: carved");
    ASSERT_NE(w, nullptr) << b;
    EXPECT_GE(w->streamOffset, 0) << b;
    EXPECT_EQ(w->streamOffset % kBlock, 0U) << b;
  }
  const std::vector<uint32_t> chain = chainOf(allOf(view->file(), view->size()));
  std::vector<uint32_t> data;
  for (const uint32_t b : chain) {
    if (!view->synthetic(b)) data.push_back(b);
  }
  EXPECT_EQ(data.front(), packed.blocks.front());
  size_t inOrder = 0;
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    const auto at = std::find(packed.blocks.begin(), packed.blocks.end(), data[i]);
    inOrder += at + 1 != packed.blocks.end() && *(at + 1) == data[i + 1] ? 1 : 0;
  }
  EXPECT_GE(inOrder + 3, data.size() - 1);  // but where a block ends at a record's end
  const std::vector<Paragraph> intact = reading_->read(writer::pack(r.bytes()).file);
  const std::vector<Paragraph> salvaged = reading_->read(view->file());
  EXPECT_EQ(total(common(gramsOf(wordsOf(salvaged)), gramsOf(wordsOf(intact)))), total(gramsOf(wordsOf(salvaged))));
}

}  // namespace
}  // namespace samna::test
