// SPDX-License-Identifier: BSD-2-Clause
#include "info/stream_limit.h"

#include <algorithm>
#include <bitset>

#include "info/block_walk.h"
#include "samna/convert.h"

namespace samna::convert::info {
namespace {

// IndexPage p's IndexBlock, as the stream reads it: its continuation word and its entries.
bool readIndex(FileBytes &bytes, uint32_t page, IndexBlock &index) {
  uint64_t at = uint64_t{page} * kPageSize;
  // Only the IndexBlock has to fit in the file, and on failure `index` keeps what the previous
  // page left in it.
  if (at + kBlockSize > bytes.size()) return false;
  for (int16_t &word : index.header) {
    word = combineWord(bytes.at(at), bytes.at(at + 1));
    at += 2;
  }
  for (int16_t &word : index.entries) {
    word = combineWord(bytes.at(at), bytes.at(at + 1));
    at += 2;
  }
  return true;
}

std::string count(uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that the positions still to come stay valid: 1234567 becomes 1234,567
  // at i = 7, then 1,234,567 at i = 4.
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

}  // namespace

ChainSize measureChain(BlockFile *file, uint64_t fileSize) {
  FileBytes bytes(file, fileSize);
  ChainSize size;
  std::bitset<kBlockCount> listed;
  IndexBlock index;
  for (uint32_t page = 0; page <= static_cast<uint32_t>(kLastPage); ++page) {
    if (!readIndex(bytes, page, index)) break;
    ++size.pages;
    for (const int16_t block : index.entries) {
      // The sign test must come first: a negative entry cast to size_t would be a huge index, for
      // which test() throws.
      if (block > 0 && !listed.test(static_cast<size_t>(block))) {
        listed.set(static_cast<size_t>(block));
        ++size.distinctBlocks;
      }
    }
    if (!index.continues()) break;
  }
  return size;
}

StreamLimit streamLimit(uint64_t maxStream, const ChainSize &chain) {
  StreamLimit limit;
  // Set before the early returns, so every basis carries it.
  limit.chainBytes = chain.bytes();
  if (maxStream == SAMNA_STREAM_UNLIMITED) return limit;
  // A caller's own count is taken as it is, even above the default bounds.
  if (maxStream != SAMNA_STREAM_DEFAULT) {
    limit.bytes = maxStream;
    limit.basis = StreamLimit::Basis::kGiven;
    return limit;
  }
  // With one page and three distinct blocks the chain is (1 + 3) * 512 = 2048 bytes, times the
  // ratio. The floor of one block keeps a chain of no pages from giving a limit of 0.
  const uint64_t byChain = SAMNA_STREAM_RATIO_DEFAULT * std::max<uint64_t>(chain.bytes(), kBlockSize);
  limit.bytes = std::min<uint64_t>(SAMNA_STREAM_LIMIT_DEFAULT, byChain);
  // On a tie the absolute bound is the one named.
  limit.basis = byChain < SAMNA_STREAM_LIMIT_DEFAULT ? StreamLimit::Basis::kChain : StreamLimit::Basis::kAbsolute;
  return limit;
}

std::string StreamLimit::message() const {
  std::string read = "reading stopped after " + count(bytes) + " bytes of the document's stream";
  switch (basis) {
    case Basis::kChain:
      return read + ", " + std::to_string(SAMNA_STREAM_RATIO_DEFAULT) + " times the " + count(chainBytes) +
             " bytes of the blocks its index names: the index lists blocks "
             "again and again (a larger stream limit reads further)";
    case Basis::kAbsolute:
      return read +
             ", the most one document is read for by default (a larger stream limit reads "
             "further)";
    case Basis::kGiven: return read + ", the stream limit given";
    // No limit was set, so there is no reason to add.
    case Basis::kNone: break;
  }
  return read;
}

}  // namespace samna::convert::info
