// SPDX-License-Identifier: BSD-2-Clause
#include "info/chain_check.h"

#include <string>

namespace samna::convert::info {
namespace {

// "block 7 (data block of IndexPage 0, entry 3)": the block's number first, for a person who
// looks for it, and where the index names it in the format's terms.
std::string blockName(int16_t page, int entry, int16_t block) {
  return "block " + std::to_string(block) + " (data block of IndexPage " + std::to_string(page) + ", entry " +
         std::to_string(entry + 1) + ")";
}

// The file offset of the index entry that names a block: the place to look when the block
// itself is not in the file.
int64_t entryOffset(int16_t page, int entry) {
  return static_cast<int64_t>(page) * static_cast<int64_t>(kPageSize) + 2 * kIndexHeaderWords + 2 * entry;
}

int64_t signedOffset(uint64_t offset) { return static_cast<int64_t>(offset); }

}  // namespace

void ChainCheck::checkIndexBlock(int16_t page, uint64_t streamOffset) {
  const uint64_t at = static_cast<uint64_t>(page) * kPageSize;
  const Where where{signedOffset(streamOffset), signedOffset(at)};
  const std::string name = "the block list of index page " + std::to_string(page) + " (IndexBlock of IndexPage " +
                           std::to_string(page) + ")";
  if (size_ == 0) {
    findings_.damage("the file is empty", {where.stream, -1});
  } else if (at >= size_ && page != 0) {
    // The word that says another page follows is the byte to look at.
    const int64_t continuation = signedOffset(static_cast<uint64_t>(page - 1) * kPageSize + 2 * kContinuationWord);
    findings_.damage(name + " would begin at file offset " + std::to_string(at) +
                         ", past the end of the file: index page " + std::to_string(page - 1) +
                         " says another follows, so the rest of the document is missing",
                     {where.stream, continuation});
  } else if (at + kBlockSize > size_) {
    findings_.damage(
        name + " is cut short by the end of the file: " + std::to_string(size_ - at) + " of its 512 bytes are there",
        where);
  }
}

bool ChainCheck::checkEntry(int16_t page, int entry, int16_t block, Where where) {
  const Where named{where.stream, entryOffset(page, entry)};
  const auto n = static_cast<uint32_t>(block);
  if (listed_.test(n)) findings_.count(Tally::kRepeatedBlock, n, where);
  listed_.set(n);
  if (n % kBlocksPerPage == 0) {
    findings_.note(blockName(page, entry, block) + " is the block list of index page " +
                       std::to_string(n / kBlocksPerPage) +
                       " (an IndexBlock): the document reads "
                       "its numbers as if they were text",
                   where);
  }
  const uint64_t at = uint64_t{n} * kBlockSize;
  if (at >= size_) {
    findings_.damage(blockName(page, entry, block) +
                         " lies past the end of the file: the text it "
                         "held is missing",
                     named);
    return false;
  }
  if (at + kBlockSize > size_) {
    findings_.damage(blockName(page, entry, block) +
                         " is cut short by the end of the file: " + std::to_string(size_ - at) +
                         " of its 512 bytes are there, the document "
                         "reads no further",
                     where);
    return false;
  }
  return true;
}

// The used entries are read one after another, 512 bytes each, from `streamOffset` on; once a
// block is missing or cut short the stream ends there and reaches none of the later ones.
void ChainCheck::indexPage(int16_t page, const IndexBlock &index, uint64_t streamOffset) {
  if (static_cast<uint64_t>(page) * kPageSize < size_) ++pages_;
  checkIndexBlock(page, streamOffset);
  bool reached = true;
  bool allWhole = true;
  uint64_t next = streamOffset;
  pageEntries_ = 0;
  pageContinues_ = index.continues() && page < kLastPage;
  for (int i = 0; i < kIndexEntries; ++i) {
    const int16_t block = index.entries[i];
    if (block <= 0) continue;
    ++pageEntries_;
    const int64_t file = static_cast<int64_t>(block) * kBlockSize;
    const bool whole = checkEntry(page, i, block, {reached ? signedOffset(next) : -1, file});
    if (page == 0 && static_cast<uint64_t>(file) < size_) firstAny_ = true;
    allWhole = allWhole && whole;
    reached = reached && whole;
    next += kBlockSize;
  }
  dataBlocks_ += pageEntries_;
  if (page == 0) firstAll_ = allWhole && pageEntries_ != 0;
}

// Reading on at the end of the last IndexPage is how every stream ends; before a page step it
// puts the bytes after the page's last block into the stream.
void ChainCheck::readOn(int16_t page, uint64_t streamOffset, uint64_t fileOffset) {
  const Where where{signedOffset(streamOffset), signedOffset(fileOffset)};
  const std::string name = "IndexPage " + std::to_string(page);
  if (fileOffset >= size_) return;  // the stream ends here; the damage is told already
  if (pageEntries_ == 0) {
    findings_.note(name + " lists no data block: the document reads on through the bytes at file offset " +
                       std::to_string(fileOffset),
                   where);
  } else if (pageContinues_) {
    findings_.note(name +
                       " has empty entries after its last data block: the document also reads the "
                       "512 bytes that follow that block before index page " +
                       std::to_string(page + 1),
                   where);
  } else {
    finalReadOn_ = true;
    finalPage_ = page;
    finalWhere_ = where;
  }
}

void ChainCheck::recordsEndAt(uint64_t streamOffset) {
  if (!finalReadOn_ || static_cast<int64_t>(streamOffset) <= finalWhere_.stream) return;
  findings_.note("the document goes on past the last block that index page " + std::to_string(finalPage_) +
                     " lists (IndexPage " + std::to_string(finalPage_) +
                     "), into the bytes that follow it at file offset " + std::to_string(finalWhere_.file),
                 finalWhere_);
}

}  // namespace samna::convert::info
