#include "info/chain_check.h"

#include <string>

namespace samna::convert::info {
namespace {

std::string blockName(int16_t page, int entry, int16_t block) {
  return "data block " + std::to_string(block) + " (IndexPage " + std::to_string(page) +
         ", entry " + std::to_string(entry + 1) + ")";
}

int64_t signedOffset(uint64_t offset) { return static_cast<int64_t>(offset); }

}  // namespace

void ChainCheck::checkIndexBlock(int16_t page, uint64_t streamOffset) {
  const uint64_t at = static_cast<uint64_t>(page) * kPageSize;
  const Where where{signedOffset(streamOffset), signedOffset(at)};
  const std::string name = "the IndexBlock of IndexPage " + std::to_string(page);
  if (size_ == 0) {
    findings_.damage("the file is empty", where);
  } else if (at >= size_ && page != 0) {
    findings_.damage(name + " lies past the end of the file, though IndexPage " +
                         std::to_string(page - 1) + " says another follows",
                     where);
  } else if (at + kBlockSize > size_) {
    findings_.damage(name + " is cut short by the end of the file: " +
                         std::to_string(size_ - at) + " of its 512 bytes are there",
                     where);
  }
}

bool ChainCheck::checkEntry(int16_t page, int entry, int16_t block, Where where) {
  const auto n = static_cast<uint32_t>(block);
  if (listed_.test(n)) findings_.count(Tally::kRepeatedBlock, n, where);
  listed_.set(n);
  if (n % kBlocksPerPage == 0) {
    findings_.note(blockName(page, entry, block) + " is the IndexBlock of IndexPage " +
                       std::to_string(n / kBlocksPerPage) + ": the stream reads its words as text",
                   where);
  }
  const uint64_t at = uint64_t{n} * kBlockSize;
  if (at >= size_) {
    findings_.damage(blockName(page, entry, block) + " lies past the end of the file", where);
    return false;
  }
  if (at + kBlockSize > size_) {
    findings_.damage(blockName(page, entry, block) + " is cut short by the end of the file: " +
                         std::to_string(size_ - at) + " of its 512 bytes are there",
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
    findings_.note(name + " lists no data block: the stream reads on at file offset " +
                       std::to_string(fileOffset),
                   where);
  } else if (pageContinues_) {
    findings_.note(name + " has empty entries after its last data block: the stream reads the "
                          "512 bytes that follow that block before IndexPage " +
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
  findings_.note("the records go on past the last data block that IndexPage " +
                     std::to_string(finalPage_) + " lists, into the bytes that follow it at file offset " +
                     std::to_string(finalWhere_.file),
                 finalWhere_);
}

}  // namespace samna::convert::info
