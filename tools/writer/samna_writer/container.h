// SPDX-License-Identifier: BSD-2-Clause
// Writing the block structure of a Samna file: 512-byte blocks in IndexPages of 254, each
// IndexPage led by an IndexBlock that lists data blocks in reading order.
#pragma once

#include <cstdint>
#include <vector>

#include "samna_writer/records.h"

namespace samna::writer {

inline constexpr uint32_t kBlockSize = 512;
inline constexpr uint32_t kBlocksPerPage = 254;
inline constexpr uint32_t kPageSize = kBlockSize * kBlocksPerPage;
inline constexpr uint32_t kEntriesPerPage = 253;
inline constexpr uint16_t kSignature = 0x531A;

// The IndexBlock of one IndexPage.
struct IndexBlock {
  uint16_t signature = kSignature;  // interpreted nowhere but written in IndexPage 0
  int16_t continuation = 0;         // 1: another IndexPage follows
  uint16_t third = 0;
  std::vector<int16_t> entries;  // up to 253; the rest are written as 0
};

// A Samna file built block by block: anything can go anywhere.
class Image {
 public:
  // Writes `data` (at most 512 bytes, the rest zero) as block n, growing the file as needed.
  void setBlock(uint32_t n, const Bytes &data);
  // Writes the IndexBlock of IndexPage p.
  void setIndex(uint32_t page, const IndexBlock &index);
  // Cuts the file to `size` bytes, or pads it with zeros.
  void resize(size_t size) { bytes_.resize(size); }

  const Bytes &bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// How pack lays the logical bytes out.
struct PackOptions {
  // Data blocks listed by each IndexPage (1 to 253). Below 253, a page that continues has empty
  // entries after its last used one, so the stream also reads the block that physically follows
  // that one: the stream is then `logical` with such blocks read twice.
  uint32_t perPage = kEntriesPerPage;
  uint32_t seed = 0;        // 0: data blocks in file order; else shuffled with it
  uint32_t emptyEvery = 0;  // an empty entry (0, then -1, ...) after every n used ones
  // Empty entries after the last used one of each page. On a page that continues, the stream
  // then also reads the block that physically follows the page's last used block.
  uint32_t trailingEmpty = 0;
  bool descending = false;  // data blocks placed in falling order
};

// A packed document and where each of its logical blocks lies.
struct Packed {
  Bytes file;
  std::vector<uint32_t> blocks;  // blocks[i]: the file block holding logical block i
  uint32_t pages = 0;
};

// Lays `logical` (padded with zeros to whole blocks) out as data blocks listed in reading order
// by as many IndexPages as it needs, the last with continuation 0.
Packed pack(const Bytes &logical, const PackOptions &options = {});

// The file block numbers that are not IndexBlocks, in order, enough for `count` data blocks.
std::vector<uint32_t> dataBlockNumbers(uint32_t count);

}  // namespace samna::writer
