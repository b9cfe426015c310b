// SPDX-License-Identifier: BSD-2-Clause
#include "samna_writer/container.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace samna::writer {
namespace {

// Lays a run of logical bytes out as an indexed block file in memory. pack cuts the bytes into
// 512-byte blocks, chooses a file block for each, then writes the index blocks and the data blocks
// through Image, whose buffer grows on demand, so blocks may be written in any order. One list of
// block numbers drives both steps, which keeps the index in reading order even when the blocks are
// shuffled. Words are stored low byte first.
void putWord(Bytes &out, size_t at, uint16_t word) {
  out[at] = static_cast<uint8_t>(word & 0xFF);
  out[at + 1] = static_cast<uint8_t>(word >> 8);
}

// The entries of one IndexPage: its blocks with empty entries between and after them.
std::vector<int16_t> pageEntries(const std::vector<uint32_t> &blocks, const PackOptions &options) {
  std::vector<int16_t> entries;
  int16_t empty = 0;
  auto putEmpty = [&] {
    entries.push_back(empty);
    empty = empty == 0 ? -1 : 0;
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    // With emptyEvery 2, blocks 1, 2, 3 become 1, 2, 0, 3; the alternation of 0 and -1 starts
    // afresh on each page.
    if (options.emptyEvery != 0 && i != 0 && i % options.emptyEvery == 0) putEmpty();
    entries.push_back(static_cast<int16_t>(blocks[i]));
  }
  for (uint32_t i = 0; i < options.trailingEmpty; ++i) putEmpty();
  // Empty entries count too: a page of 253 blocks has no room for one.
  if (entries.size() > kEntriesPerPage) throw std::invalid_argument("more than 253 entries on a page");
  return entries;
}

}  // namespace

void Image::setBlock(uint32_t n, const Bytes &data) {
  if (data.size() > kBlockSize) throw std::invalid_argument("a block holds 512 bytes");
  const size_t at = static_cast<size_t>(n) * kBlockSize;
  if (bytes_.size() < at + kBlockSize) bytes_.resize(at + kBlockSize);
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  // Clears what an earlier, longer write of the same block may have left.
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(at + data.size()),
            bytes_.begin() + static_cast<std::ptrdiff_t>(at + kBlockSize), 0);
}

void Image::setIndex(uint32_t page, const IndexBlock &index) {
  if (index.entries.size() > kEntriesPerPage) throw std::invalid_argument("253 entries at most");
  Bytes block(kBlockSize, 0);
  putWord(block, 0, index.signature);
  putWord(block, 2, static_cast<uint16_t>(index.continuation));
  putWord(block, 4, index.third);
  for (size_t i = 0; i < index.entries.size(); ++i) {
    // Entry 252 lands on bytes 510 and 511, the last of the block.
    putWord(block, 6 + 2 * i, static_cast<uint16_t>(index.entries[i]));
  }
  setBlock(page * kBlocksPerPage, block);
}

std::vector<uint32_t> dataBlockNumbers(uint32_t count) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = 0; numbers.size() < count; ++n) {
    // Multiples of 254 are kept for index blocks, so 254 data blocks take 1 to 253 and 255.
    if (n % kBlocksPerPage != 0) numbers.push_back(n);
  }
  return numbers;
}

Packed pack(const Bytes &logical, const PackOptions &options) {
  if (options.perPage < 1 || options.perPage > kEntriesPerPage) {
    throw std::invalid_argument("perPage is 1 to 253");
  }
  const auto count = static_cast<uint32_t>((logical.size() + kBlockSize - 1) / kBlockSize);
  Packed packed;
  // Rounds up, and gives an empty document one page that lists no data blocks.
  packed.pages = std::max<uint32_t>(1, (count + options.perPage - 1) / options.perPage);
  std::vector<uint32_t> numbers = dataBlockNumbers(count);
  // Entries are signed 16-bit words. The check comes before reordering, while the last number is
  // still the largest.
  if (!numbers.empty() && numbers.back() > 32767) throw std::invalid_argument("document too large");
  if (options.descending) std::reverse(numbers.begin(), numbers.end());
  if (options.seed != 0) std::shuffle(numbers.begin(), numbers.end(), std::mt19937(options.seed));
  packed.blocks = numbers;

  Image image;
  for (uint32_t page = 0; page < packed.pages; ++page) {
    const uint32_t first = page * options.perPage;
    // The last page may be short: 150 blocks at 100 per page give 0 to 100, then 100 to 150.
    const uint32_t last = std::min(count, first + options.perPage);
    IndexBlock index;
    index.signature = page == 0 ? kSignature : 0;
    index.continuation = page + 1 < packed.pages ? 1 : 0;
    index.entries = pageEntries({numbers.begin() + first, numbers.begin() + last}, options);
    image.setIndex(page, index);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * kBlockSize;
    const size_t end = std::min(logical.size(), at + kBlockSize);
    image.setBlock(numbers[i], Bytes(logical.begin() + static_cast<std::ptrdiff_t>(at),
                                     logical.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  packed.file = image.bytes();
  return packed;
}

}  // namespace samna::writer
