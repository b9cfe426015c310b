// SPDX-License-Identifier: BSD-2-Clause
#include "hostile_documents.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "samna_writer/records.h"

namespace samna::test {
namespace {

using writer::kBlockSize;
using writer::kEntriesPerPage;

constexpr uint8_t kBoldByte = 0x40;        // the attribute byte's bold bit
constexpr uint8_t kParagraphEnd = 17;      // the code that ends a paragraph
constexpr uint32_t kPairsPerLine = 16000;  // within a record's signed 16-bit length
constexpr uint32_t kCharactersPerTextLine = 200;
constexpr uint32_t kStretchBytes = kEntriesPerPage * kBlockSize;

// A pairs line of `count` letters, bold on every other one; `ends` adds a paragraph end.
writer::PairsLine togglingLine(uint32_t count, bool ends) {
  writer::PairsLine line;
  for (uint32_t i = 0; i < count; ++i) {
    line.pairs.push_back({static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 2 == 0 ? kBoldByte : 0)});
  }
  if (ends) line.pairs.push_back({kParagraphEnd, 0});
  return line;
}

Bytes blockOf(const writer::Records &records) {
  if (records.size() > kBlockSize) throw std::logic_error("more than a block");
  return records.bytes();
}

// Writes the blocks of `bytes` (whole blocks of it) at free data block numbers; gives them.
std::vector<int16_t> place(writer::Image &image, const Bytes &bytes, std::vector<uint32_t> &free) {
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

constexpr uint8_t kUninterpreted = 2;  // a record type read past silently
constexpr size_t kRecordHead = 4;

// Fills `stretch` to exactly 253 blocks with a record that is read past without a word.
Bytes filled(writer::Records stretch) {
  if (stretch.size() + kRecordHead > kStretchBytes) throw std::logic_error("the stretch outgrew 253 blocks");
  stretch.record(kUninterpreted, Bytes(kStretchBytes - stretch.size() - kRecordHead, 0));
  return stretch.bytes();
}

// A first block with the body start, `stretch` (records filling at most 253 blocks) listed
// again until the stream is about `logicalBytes` long, and the end record.
Bytes repeated(const writer::Records &stretch, uint64_t logicalBytes) {
  const Bytes middle = filled(stretch);
  std::vector<uint32_t> free = writer::dataBlockNumbers(2 + kEntriesPerPage);
  writer::Image image;
  writer::Records first, last;
  first.bodyStart();
  last.end();
  const std::vector<int16_t> head = place(image, blockOf(first), free);
  const std::vector<int16_t> body = place(image, middle, free);
  const std::vector<int16_t> tail = place(image, blockOf(last), free);
  const uint64_t repeats = std::max<uint64_t>(1, logicalBytes / kStretchBytes);
  std::vector<int16_t> chain = head;
  for (uint64_t i = 0; i < repeats; ++i) chain.insert(chain.end(), body.begin(), body.end());
  chain.insert(chain.end(), tail.begin(), tail.end());
  const size_t pages = (chain.size() + kEntriesPerPage - 1) / kEntriesPerPage;
  for (size_t p = 0; p < pages; ++p) {
    writer::IndexBlock index;
    index.signature = p == 0 ? writer::kSignature : 0;
    index.continuation = p + 1 < pages ? 1 : 0;
    const size_t from = p * kEntriesPerPage;
    const size_t to = std::min(chain.size(), from + kEntriesPerPage);
    index.entries.assign(chain.begin() + static_cast<std::ptrdiff_t>(from),
                         chain.begin() + static_cast<std::ptrdiff_t>(to));
    image.setIndex(static_cast<uint32_t>(p), index);
  }
  return image.bytes();
}

}  // namespace

Bytes togglingParagraph(uint32_t characters) {
  writer::Records records;
  records.bodyStart();
  // Each line but the last adds a joining space of its own.
  for (uint32_t done = 0; done < characters;) {
    const uint32_t count = std::min(kPairsPerLine, characters - done);
    done += count + 1;
    records.line(togglingLine(count, done >= characters));
  }
  records.end();
  return writer::pack(records.bytes()).file;
}

Bytes breaklessStream(uint64_t logicalBytes) {
  writer::Records stretch;
  const std::string line(kCharactersPerTextLine, 'x');
  writer::Records one;
  one.text(line);
  while (stretch.size() + one.size() + kRecordHead <= kStretchBytes) stretch.text(line);
  return repeated(stretch, logicalBytes);
}

Bytes repeatedToggles(uint64_t logicalBytes) {
  writer::Records stretch;
  writer::Records one;
  one.line(togglingLine(kPairsPerLine / 2, true));
  while (stretch.size() + one.size() + kRecordHead <= kStretchBytes)
    stretch.line(togglingLine(kPairsPerLine / 2, true));
  return repeated(stretch, logicalBytes);
}

}  // namespace samna::test
