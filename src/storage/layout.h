// SPDX-License-Identifier: BSD-2-Clause
// The block structure of a Samna file.
#pragma once

#include <cstdint>

#include "interface/samproc.h"

namespace samna::storage {

inline constexpr uint32_t kBlockSize = 512;
inline constexpr uint32_t kBlocksPerPage = 254;                     // the IndexBlock and 253 data blocks
inline constexpr uint32_t kPageSize = kBlockSize * kBlocksPerPage;  // 130048
inline constexpr int16_t kLastPage = INT16_MAX;                     // pages never step past it
inline constexpr int16_t kSlotDone = kIndexEntries;                 // every entry of the page passed
inline constexpr int16_t kContinues = 1;                            // continuation word: another IndexPage follows
inline constexpr int kContinuationWord = 1;                         // in indexHeader

// An IndexBlock as it is read: three header words and 253 entries.
struct IndexBlock {
  int16_t header[3];
  int16_t entries[kIndexEntries];
};

// Reads the 512 bytes of an IndexBlock from where the CharFile stands.
void readIndexBlock(CharFile *f, int16_t header[3], int16_t entries[kIndexEntries]);

// The library's own names of getblkndx and nxtblk.
void loadIndex(CharFile *f, SamProc *context);
void nextBlock(CharFile *f, SamProc *context);

// A restored slot, bounded to the entries it indexes.
inline int16_t boundedSlot(int16_t slot) { return slot < 0 ? 0 : slot > kSlotDone ? kSlotDone : slot; }

inline uint32_t pageOffset(int16_t page) { return static_cast<uint32_t>(page) * kPageSize; }

// Combines two bytes of the logical stream as a signed little-endian word: a low byte of -1
// (end of data) gives -1, a high byte of -1 counts as 0xFF.
inline int32_t combineWord(int32_t low, int32_t high) {
  if (low < 0) return -1;
  return static_cast<int16_t>(static_cast<uint16_t>(((high & 0xFF) << 8) | low));
}

}  // namespace samna::storage
