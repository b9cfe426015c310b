// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/file_survey.h"

#include <algorithm>
#include <array>

#include "info/file_bytes.h"

namespace samna::convert::salvage {
namespace {

using info::kIndexEntries;

struct IndexWords {
  bool signature = false;
  int16_t continuation = 0;
  std::array<int16_t, kIndexEntries> entries{};
};

IndexWords indexWordsOf(const uint8_t *b) {
  IndexWords w;
  w.signature = b[0] == info::kSignature[0] && b[1] == info::kSignature[1];
  w.continuation = static_cast<int16_t>(wordAt(b + 2 * info::kContinuationWord));
  for (int i = 0; i < kIndexEntries; ++i) {
    w.entries[static_cast<size_t>(i)] = static_cast<int16_t>(wordAt(b + 2 * (info::kIndexHeaderWords + i)));
  }
  return w;
}

// An IndexBlock as a writer makes it: the signature on IndexPage 0, else a continuation word of
// 0 or 1; empty entries 0 or -1; and among the blocks it lists one at least that holds records.
// Another format's bytes, random bytes and zeros are none of that. A block listed twice, or at an
// IndexBlock's place, is left for the chain to leave out.
PageSurvey judgePage(uint32_t page, const IndexWords &w, const FileSurvey &survey) {
  PageSurvey p;
  p.state = PageSurvey::State::kLost;
  p.continues = w.continuation == info::kContinues;
  const bool header =
      page == 0 ? w.signature || w.continuation == 0 || p.continues : w.continuation == 0 || p.continues;
  if (!header) return p;
  bool holdsRecords = false;
  for (size_t i = 0; i < std::size(w.entries); ++i) {
    const int16_t entry = w.entries[i];
    if (entry <= 0) {
      if (entry < -1) return p;
      continue;
    }
    const auto block = static_cast<uint32_t>(entry);
    p.listed.push_back(entry);
    p.entries.push_back(static_cast<uint8_t>(i));
    holdsRecords = holdsRecords || survey.block(block).content == Content::kRecords;
  }
  if (!holdsRecords) {
    p.listed.clear();
    p.entries.clear();
    return p;
  }
  p.state = PageSurvey::State::kSound;
  return p;
}

}  // namespace

const BlockSurvey &FileSurvey::block(uint32_t n) const {
  static const BlockSurvey missing;
  return n < blocks.size() ? blocks[n] : missing;
}

FileSurvey surveyFile(BlockFile *file, uint64_t size) {
  FileSurvey survey;
  survey.size = size;
  const uint64_t reach = std::min<uint64_t>(size, uint64_t{info::kBlockCount} * kBlockSize);
  const auto count = static_cast<uint32_t>((reach + kBlockSize - 1) / kBlockSize);
  survey.blocks.resize(count);
  std::vector<IndexWords> indexes(kPageCount);
  std::vector<bool> indexWhole(kPageCount, false);
  info::FileBytes bytes(file, size);
  uint8_t block[kBlockSize];
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t have = 0;
    while (have < kBlockSize) {
      const std::span<const uint8_t> part = bytes.from(uint64_t{n} * kBlockSize + have, kBlockSize - have);
      if (part.empty()) break;
      std::copy(part.begin(), part.end(), block + have);
      have += static_cast<uint32_t>(part.size());
    }
    survey.blocks[n] = surveyBlock({block, have});
    if (indexPlace(n) && have == kBlockSize) {
      indexes[n / info::kBlocksPerPage] = indexWordsOf(block);
      indexWhole[n / info::kBlocksPerPage] = true;
    }
  }
  survey.pages.resize(kPageCount);
  for (uint32_t p = 0; p < kPageCount; ++p) {
    if (indexWhole[p]) survey.pages[p] = judgePage(p, indexes[p], survey);
  }
  return survey;
}

}  // namespace samna::convert::salvage
