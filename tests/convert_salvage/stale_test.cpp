// SPDX-License-Identifier: BSD-2-Clause
// Stale text: a document written over an earlier, longer draft of itself, whose unused blocks
// still hold the draft's text. kChain brings none of it back while the chain needs nothing;
// kAll brings it back, ahead of the document; once an IndexPage is lost, kChain carves every
// block that holds records, since nothing tells the lost page's blocks from the draft's.
#include <gtest/gtest.h>

#include "damage_corpus.h"
#include "reading.h"
#include "salvage/salvage.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

using convert::Paragraph;
using convert::salvage::Mode;
using convert::salvage::RepairedView;

double share(const Grams &part, const Grams &whole) {
  return total(whole) == 0 ? 1.0 : static_cast<double>(total(common(part, whole))) / static_cast<double>(total(whole));
}

class Stale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reading_ = new DocumentReading();
    stale_ = new corpus::StaleDocument(corpus::staleDocument(31));
  }
  static void TearDownTestSuite() {
    delete reading_;
    delete stale_;
  }

  struct Salvaged {
    std::vector<Paragraph> paragraphs;
    convert::salvage::Stats stats;
  };
  static Salvaged salvage(const writer::Bytes &file, Mode mode) {
    host::MemoryFile memory(file);
    const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), mode);
    if (view == nullptr) return {};
    return {reading_->read(view->file()), view->stats()};
  }

  // The draft's own text that strings still finds in `file`.
  static Grams draftLeft(const writer::Bytes &file) {
    return common(gramsOf(wordsOf(reading_->read(stale_->draftOnly))), gramsOf(wordsOf(stringsOf(file))));
  }

  static DocumentReading *reading_;
  static corpus::StaleDocument *stale_;
};

DocumentReading *Stale::reading_ = nullptr;
corpus::StaleDocument *Stale::stale_ = nullptr;

TEST_F(Stale, TheChainAloneLeavesTheDraftOut) {
  const std::vector<Paragraph> intact = reading_->read(stale_->final);
  const Salvaged chain = salvage(stale_->file, Mode::kChain);
  EXPECT_EQ(chain.stats.carved, 0U);
  ASSERT_EQ(chain.paragraphs.size(), intact.size());
  for (size_t i = 0; i < intact.size(); ++i) EXPECT_EQ(fingerprint(chain.paragraphs[i]), fingerprint(intact[i])) << i;
  ASSERT_GT(total(draftLeft(stale_->file)), 1000U);
  EXPECT_LT(share(gramsOf(wordsOf(chain.paragraphs)), draftLeft(stale_->file)), 0.05);
}

TEST_F(Stale, AllBringsTheDraftBackBeforeTheDocument) {
  const std::vector<Paragraph> intact = reading_->read(stale_->final);
  const Salvaged all = salvage(stale_->file, Mode::kAll);
  EXPECT_GT(all.stats.carved, 50U);
  const Grams got = gramsOf(wordsOf(all.paragraphs));
  EXPECT_GE(share(got, draftLeft(stale_->file)), 0.95);
  EXPECT_EQ(share(got, gramsOf(wordsOf(intact))), 1.0);
  // The document itself comes last, whole, with its rulers: its paragraphs end the text.
  ASSERT_GE(all.paragraphs.size(), intact.size());
  const size_t start = all.paragraphs.size() - intact.size();
  for (size_t i = 1; i < intact.size(); ++i) {
    EXPECT_EQ(fingerprint(all.paragraphs[start + i]), fingerprint(intact[i])) << i;
  }
}

TEST_F(Stale, ALostIndexPageCarvesTheDraftToo) {
  const std::vector<Paragraph> intact = reading_->read(stale_->final);
  const writer::Bytes cut(stale_->file.begin(),
                          stale_->file.begin() + static_cast<std::ptrdiff_t>(stale_->file.size() / 2));
  const Salvaged chain = salvage(cut, Mode::kChain);
  EXPECT_GT(chain.stats.lostPages, 0U);
  const Grams got = gramsOf(wordsOf(chain.paragraphs));
  const Grams recoverable = common(gramsOf(wordsOf(intact)), gramsOf(wordsOf(stringsOf(cut))));
  EXPECT_GE(share(got, recoverable), 0.95);
  EXPECT_GE(share(got, draftLeft(cut)), 0.5);
  std::printf("cut at 50%%: recall %.1f%%, draft text back %.1f%%, carved %llu\n", 100 * share(got, recoverable),
              100 * share(got, draftLeft(cut)), static_cast<unsigned long long>(chain.stats.carved));
}

}  // namespace
}  // namespace samna::test
