// SPDX-License-Identifier: BSD-2-Clause
#include "long_document.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "samna_writer/container.h"

namespace samna::bench {
namespace {

using writer::kBlockSize;

// Paragraphs filling one stretch exactly; the zeros after the last record are stray bytes.
Bytes stretch(Variant variant) {
  constexpr uint32_t kLongestParagraph = 2048;
  writer::Records records;
  // Aims at 63488 bytes, 2048 short of the stretch, because appendProse stops only at the end of a
  // paragraph. The fixed seed gives the same stretch every time.
  appendProse(records, kStretchBytes - kLongestParagraph, variant, 7);
  // Must come before the resize, which would otherwise cut a record in two.
  if (records.size() > kStretchBytes) throw std::logic_error("a paragraph outgrew the stretch");
  Bytes bytes = records.bytes();
  bytes.resize(kStretchBytes, 0);
  return bytes;
}

Bytes firstBlock() {
  writer::Records records;
  records.ruler(proseRulers()).bodyStart();
  return records.bytes();
}

Bytes lastBlock() {
  writer::Records records;
  records.end();
  return records.bytes();
}

// Writes `bytes` into consecutive data blocks; gives their numbers.
std::vector<int16_t> place(writer::Image &image, const Bytes &bytes, std::vector<uint32_t> &free) {
  // Takes numbers from the front of `free`, so successive calls get separate blocks; the list must
  // hold enough for `bytes`. The last block may be short.
  std::vector<int16_t> numbers;
  for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
    const uint32_t n = free.front();
    free.erase(free.begin());
    const size_t end = std::min(bytes.size(), at + kBlockSize);
    image.setBlock(
        n, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    numbers.push_back(static_cast<int16_t>(n));
  }
  return numbers;
}

uint32_t writeIndexPages(writer::Image &image, const std::vector<int16_t> &chain) {
  // Rounds up, so a partly filled last page counts. Below, only page 0 carries the signature, and
  // every page but the last has its continuation set.
  const size_t pages = (chain.size() + writer::kEntriesPerPage - 1) / writer::kEntriesPerPage;
  for (size_t p = 0; p < pages; ++p) {
    writer::IndexBlock index;
    index.signature = p == 0 ? writer::kSignature : 0;
    index.continuation = p + 1 < pages ? 1 : 0;
    const size_t first = p * writer::kEntriesPerPage;
    const size_t last = std::min(chain.size(), first + writer::kEntriesPerPage);
    index.entries.assign(chain.begin() + static_cast<std::ptrdiff_t>(first),
                         chain.begin() + static_cast<std::ptrdiff_t>(last));
    image.setIndex(static_cast<uint32_t>(p), index);
  }
  return static_cast<uint32_t>(pages);
}

}  // namespace

LongDocument longDocument(uint64_t logicalBytes, Variant variant) {
  const Bytes body = stretch(variant);
  // Rounds to the nearest whole stretch: 100000 bytes give 2 repeats, 90000 give 1, and 10000
  // would give 0 but are raised to 1.
  const uint64_t repeats = std::max<uint64_t>(1, (logicalBytes + kStretchBytes / 2) / kStretchBytes);
  // 130 numbers: 128 for the stretch and one each for the first and last block, which must
  // therefore each fit in a single block.
  std::vector<uint32_t> free = writer::dataBlockNumbers(2 + kStretchBytes / kBlockSize);
  writer::Image image;
  const std::vector<int16_t> head = place(image, firstBlock(), free);
  const std::vector<int16_t> middle = place(image, body, free);
  const std::vector<int16_t> tail = place(image, lastBlock(), free);

  std::vector<int16_t> chain = head;
  // Only block numbers are repeated; the stretch's data is in the image once.
  for (uint64_t i = 0; i < repeats; ++i) chain.insert(chain.end(), middle.begin(), middle.end());
  chain.insert(chain.end(), tail.begin(), tail.end());
  const uint32_t pages = writeIndexPages(image, chain);
  // Every block before the last counts in full, the last only as far as its end record: one repeat
  // makes a chain of 130, so 129 * 512 = 66048 bytes plus that record.
  return {image.bytes(), static_cast<uint64_t>(chain.size() - 1) * kBlockSize + lastBlock().size(), pages};
}

}  // namespace samna::bench
