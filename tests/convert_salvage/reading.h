// SPDX-License-Identifier: BSD-2-Clause
// Documents read in-process as the converter reads them: the built filter loaded as a host
// loads it, its calls built into the paragraph model; and the measures the salvage tests hold
// the result to, word 3-grams with their repeats.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loading/charset.h"
#include "loading/filter_library.h"
#include "model/paragraph.h"
#include "salvage/salvage.h"
#include "samna/samna.h"
#include "samna_writer/container.h"

namespace samna::test {

class DocumentReading {
 public:
  DocumentReading();  // the built filter and CP437; fails the test when either is missing
  // Every paragraph of the document `file` holds, in order.
  std::vector<convert::Paragraph> read(BlockFile *file) const;
  std::vector<convert::Paragraph> read(const writer::Bytes &file) const;
  // The same through a repaired view, marking gaps as the converter does: before the first
  // output call whose position lies past a gap in the view's reading order. `gaps` gets the
  // number of characters delivered before each.
  std::vector<convert::Paragraph> read(convert::salvage::RepairedView &view, std::vector<uint64_t> &gaps) const;

 private:
  std::unique_ptr<convert::FilterLibrary> filter_;
  std::optional<convert::Charset> charset_;
};

// Words: the runs of printable ASCII characters other than the space, as `strings` finds them.
std::vector<std::string> wordsOf(const std::vector<convert::Paragraph> &paragraphs);
std::vector<std::string> wordsOf(const std::string &text);

// Word 3-grams with how often each occurs.
using Grams = std::map<std::string, uint32_t>;
Grams gramsOf(const std::vector<std::string> &words);
uint64_t total(const Grams &g);
// The 3-grams `a` and `b` share, each as often as the rarer of the two holds it.
Grams common(const Grams &a, const Grams &b);

// What `strings -n 4` prints for the bytes, run as the program itself.
std::string stringsOf(const writer::Bytes &file);

// A paragraph's text as UTF-8, and the paragraph whole (text, runs and layout) as one string,
// so that two paragraphs can be compared by it. Without the ruler, the layout is the indents
// alone, from the left margin.
std::string textOf(const convert::Paragraph &p);
std::string fingerprint(const convert::Paragraph &p, bool withRuler = true);

}  // namespace samna::test
