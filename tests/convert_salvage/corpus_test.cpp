// SPDX-License-Identifier: BSD-2-Clause
// The damage corpus: each damaged document read through the repaired view, read plainly, and
// searched with strings(1). Recall: of the intact text's word 3-grams that strings still finds
// in the damaged file, the share the salvaged text holds; precision: of the salvaged text's
// 3-grams, the share the intact text holds; paragraphs: of the intact paragraphs whose text
// comes back whole, the share that comes back with the same runs, margins, indents and tabs.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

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
using corpus::Damage;

struct Measure {
  double recall = 0, precision = 0;
};

struct Row {
  std::string name;
  size_t bytes = 0;
  Measure salvage, plain;
  double strings = 0;     // the share of the intact 3-grams strings finds
  double paragraphs = 1;  // the share of whole paragraphs that come back the same
  convert::salvage::Stats stats;
  bool viewed = false;
  std::vector<std::string> damage;  // what the info walk finds wrong with the view
  bool ends = false;                // the view's stream reaches an end record
  uint64_t marked = 0;              // gaps a reader marks where its position passes them
};

double share(uint64_t part, uint64_t whole) {
  return whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
}

Measure measure(const Grams &intact, const Grams &recoverable, const std::vector<Paragraph> &read) {
  const Grams got = gramsOf(wordsOf(read));
  return {share(total(common(recoverable, got)), total(recoverable)), share(total(common(got, intact)), total(got))};
}

// Whole intact paragraphs of some length that the salvaged text holds as paragraphs: how many
// of them have the intact paragraph's runs and layout too.
double sameParagraphs(const std::vector<Paragraph> &intact, const std::vector<Paragraph> &read, bool withRuler) {
  std::multiset<std::string> texts, whole;
  for (const Paragraph &p : read) {
    texts.insert(textOf(p));
    whole.insert(fingerprint(p, withRuler));
  }
  uint64_t found = 0, same = 0;
  for (const Paragraph &p : intact) {
    if (p.text.size() < 40 || texts.count(textOf(p)) == 0) continue;
    ++found;
    same += whole.count(fingerprint(p, withRuler)) != 0 ? 1 : 0;
  }
  return share(same, found);
}

class Corpus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reading_ = new DocumentReading(); }
  static void TearDownTestSuite() {
    delete reading_;
    reading_ = nullptr;
  }

  static Row row(const std::string &name, const std::vector<Paragraph> &intact, const writer::Bytes &file,
                 bool withRuler = true, Mode mode = Mode::kChain) {
    Row r;
    r.name = name;
    r.bytes = file.size();
    const Grams whole = gramsOf(wordsOf(intact));
    const Grams recoverable = common(whole, gramsOf(wordsOf(stringsOf(file))));
    r.strings = share(total(recoverable), total(whole));
    r.plain = measure(whole, recoverable, reading_->read(file));
    host::MemoryFile memory(file);
    const std::unique_ptr<RepairedView> view = RepairedView::build(memory.file(), file.size(), mode);
    if (view == nullptr) return r;
    r.viewed = true;
    r.stats = view->stats();
    std::vector<uint64_t> gaps;
    const std::vector<Paragraph> salvaged = reading_->read(*view, gaps);
    r.marked = gaps.size();
    r.salvage = measure(whole, recoverable, salvaged);
    r.paragraphs = sameParagraphs(intact, salvaged, withRuler);
    // The info walk over the view finds the repaired stream sound: every bridge ends its
    // record where the record's length says.
    const convert::InfoReport info = convert::inspect(view->file(), view->size());
    for (const convert::Warning &w : info.findings.items) {
      if (w.kind == "damage") r.damage.push_back(w.message + " at file offset " + std::to_string(w.fileOffset));
    }
    r.ends = info.contents.endRecord;
    return r;
  }

  static void print(const std::vector<Row> &rows) {
    std::printf("\n%-40s %8s | %-15s | %-15s | %7s | %6s | %s\n", "case", "bytes", "salvage R / P", "plain R / P",
                "strings", "paras", "kept dropped carved joins gaps");
    for (const Row &r : rows) {
      std::printf("%-40s %8zu | %6.1f%% %6.1f%% | %6.1f%% %6.1f%% | %6.1f%% | %5.1f%% | %llu %llu %llu %llu %llu%s\n",
                  r.name.c_str(), r.bytes, 100 * r.salvage.recall, 100 * r.salvage.precision, 100 * r.plain.recall,
                  100 * r.plain.precision, 100 * r.strings, 100 * r.paragraphs,
                  static_cast<unsigned long long>(r.stats.kept), static_cast<unsigned long long>(r.stats.dropped),
                  static_cast<unsigned long long>(r.stats.carved), static_cast<unsigned long long>(r.stats.joins),
                  static_cast<unsigned long long>(r.stats.gaps), r.viewed ? "" : " (nothing to salvage)");
    }
  }

  static DocumentReading *reading_;
};

DocumentReading *Corpus::reading_ = nullptr;

TEST_F(Corpus, DamagedDocumentsMeetTheGoals) {
  std::vector<Row> rows;
  const std::vector<std::pair<std::string, corpus::ProseOptions>> documents = {
      {"memoir", {.seed = 1989, .paragraphs = 1100}},
      {"ledger", {.seed = 4711, .paragraphs = 380, .emptyEvery = 8}},
  };
  for (const auto &[name, options] : documents) {
    const writer::Packed document = corpus::proseDocument(options);
    const std::vector<Paragraph> intact = reading_->read(document.file);
    ASSERT_GT(document.pages, 1U) << name;
    for (const corpus::Case &c : corpus::damaged(name, document)) {
      const Row r = row(c.name, intact, c.file, c.rulerSurvives);
      rows.push_back(r);
      EXPECT_TRUE(r.viewed) << c.name;
      const double recallGoal = c.damage == Damage::kFirstIndex ? 0.80 : 0.95;
      EXPECT_GE(r.salvage.recall, recallGoal) << c.name;
      EXPECT_GE(r.salvage.precision, 0.95) << c.name;
      EXPECT_GE(r.paragraphs, 0.99) << c.name;
      EXPECT_TRUE(r.ends) << c.name;
      EXPECT_LE(r.marked, r.stats.gaps) << c.name;
      EXPECT_GE(r.marked * 10, r.stats.gaps * 9) << c.name;
      EXPECT_EQ(r.damage, std::vector<std::string>{}) << c.name;
    }
  }
  print(rows);
}

TEST_F(Corpus, ForeignFilesHaveNothingToSalvage) {
  std::vector<Row> rows;
  for (const corpus::Case &c : corpus::foreignFiles()) {
    for (const Mode mode : {Mode::kChain, Mode::kAll}) {
      host::MemoryFile memory(c.file);
      EXPECT_EQ(RepairedView::build(memory.file(), c.file.size(), mode), nullptr) << c.name;
    }
    rows.push_back(row(c.name, {}, c.file));
  }
  print(rows);
}

}  // namespace
}  // namespace samna::test
