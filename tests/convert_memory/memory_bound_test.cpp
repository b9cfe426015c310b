// SPDX-License-Identifier: BSD-2-Clause
// A document without a single paragraph break costs the converter no more heap than its cap on a
// paragraph and the file's image (its first 16 MiB, loading/file_image.h), whatever its length
// and whatever the format.
#include <gtest/gtest.h>

#include <string>

#include "converting.h"
#include "counting_malloc.h"

namespace samna::test {
namespace {

// One paragraph of `lines` text lines of 100 characters, none of them ending it.
Bytes breaklessDocument(int lines) {
  writer::Records body;
  const std::string line(100, 'x');
  for (int i = 0; i < lines; ++i) body.text(line);
  return documentOf(body);
}

int discard(void *, const void *, size_t) { return 0; }

struct Figures {
  uint64_t peak;
  uint64_t allocations;
};

Figures convertCounting(samna_converter *converter, const std::string &path, int format) {
  samna_input input{path.c_str(), -1, nullptr};
  heapCountStart();
  samna_result *result = samna_convert(converter, &input, format, nullptr, discard, nullptr);
  const HeapFigures figures = heapCountStop();
  EXPECT_EQ(samna_result_status(result), SAMNA_OK);
  samna_result_free(result);
  EXPECT_EQ(figures.untracked, 0u);
  return {figures.peakBytes, figures.allocations};
}

class BreaklessDocument : public testing::TestWithParam<int> {};

TEST_P(BreaklessDocument, PeakHeapStaysUnderTheParagraphCapWhateverTheLength) {
  ConverterPtr converter = makeConverter();
  const Bytes shorterBytes = breaklessDocument(10000);  // 1 MB of text
  const Bytes longerBytes = breaklessDocument(40000);   // 4 MB of text
  const TempFile shorter(shorterBytes);
  const TempFile longer(longerBytes);
  const Figures small = convertCounting(converter.get(), shorter.path(), GetParam());
  const Figures large = convertCounting(converter.get(), longer.path(), GetParam());
  // The cap holds a million characters of four bytes and their runs; the Markdown renderer adds a
  // cell per character to decide where emphasis can open and close.
  constexpr uint64_t kBound = 32u << 20;
  EXPECT_LT(small.peak, kBound);
  EXPECT_LT(large.peak, kBound);
  // Four times the document costs no more at its peak than its larger image, and allocations do
  // not grow per character.
  EXPECT_LE(large.peak - longerBytes.size(), small.peak - shorterBytes.size() + (256u << 10));
  EXPECT_LT(large.allocations, 1000u);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BreaklessDocument,
                         testing::Values(SAMNA_FORMAT_TEXT, SAMNA_FORMAT_MARKDOWN, SAMNA_FORMAT_HTML, SAMNA_FORMAT_RTF,
                                         SAMNA_FORMAT_EVENTS));

}  // namespace
}  // namespace samna::test
