// SPDX-License-Identifier: BSD-2-Clause
// The Samna format as the info walk reads it: blocks, IndexPages, the record envelope, the ruler
// payload and the text line header. Every number of the format that the walk uses is named here.
#pragma once

#include <array>
#include <cstdint>

namespace samna::convert::info {

// ---- Blocks and IndexPages ------------------------------------------------------------------

inline constexpr uint32_t kBlockSize = 512;
inline constexpr uint32_t kBlocksPerPage = 254;                               // the IndexBlock and 253 data blocks
inline constexpr uint64_t kPageSize = uint64_t{kBlockSize} * kBlocksPerPage;  // 130048
inline constexpr int kIndexEntries = 253;
inline constexpr int kIndexHeaderWords = 3;  // signature, continuation, a third word
inline constexpr int kContinuationWord = 1;
inline constexpr int16_t kContinues = 1;                // another IndexPage follows
inline constexpr int16_t kLastPage = 32767;             // the stream never steps past this IndexPage
inline constexpr uint32_t kBlockCount = 32768;          // block numbers are 1 to 32767
inline constexpr uint8_t kSignature[2] = {0x1A, 0x53};  // the first two bytes of the file

// The most a chain that lists every block once can give is 32767 data blocks and one block read
// on at the end of each of 32768 IndexPages, 32 MiB. The walk stops at twice that, so that a
// chain which lists blocks again and again cannot run on without end.
inline constexpr uint64_t kStreamLimit = 2 * (uint64_t{kBlockCount - 1} + 32768) * kBlockSize;

// A little-endian signed word of two bytes that may be -1 (past the end): a missing low byte
// makes the word -1, a missing high byte counts as 0xFF.
inline int16_t combineWord(int32_t low, int32_t high) {
  if (low < 0) return -1;
  return static_cast<int16_t>(static_cast<uint16_t>(((high & 0xFF) << 8) | low));
}

// ---- Records --------------------------------------------------------------------------------

inline constexpr int32_t kEndOfData = -1;
inline constexpr int32_t kMarker = 0xF5;
inline constexpr int32_t kTypeTextLine = 1;
inline constexpr int32_t kTypeRuler = 3;
inline constexpr int32_t kTypeBodyStart = 0xFE;
inline constexpr int32_t kTypeEnd = 0xFF;

// Ruler payload: the format map, bytes not interpreted, then the entries.
inline constexpr int kRulerMapBytes = 60;
inline constexpr int kRulerSkippedBytes = 96;
inline constexpr int32_t kRulerEntriesStart = kRulerMapBytes + kRulerSkippedBytes;  // 156
inline constexpr int kRulerCount = 60;                                              // entries read at most
inline constexpr int32_t kRulerEntryMinimum = 4;  // an entry is read while used + 4 < length
inline constexpr int kEntrySkippedWords = 6;

// Text line payload: format number, 12 bytes not interpreted, the has-text byte, then the
// pairs or the text length, the codes and the first attribute run.
inline constexpr int kLineSkippedBytes = 12;
inline constexpr int32_t kLineHeaderBytes = 14;
inline constexpr int32_t kPairsHeaderWords = 8;  // pairs: N = L / 2 - 8

// ---- Characters and attributes --------------------------------------------------------------

inline constexpr int32_t kParagraphCode = 17;
inline constexpr int32_t kAttrIgnored = 0x01;  // an attribute byte with this bit changes nothing

struct AttributeBit {
  uint8_t bit;   // in the attribute byte
  int32_t code;  // the attribute code the filter reports it under
};

inline constexpr std::array<AttributeBit, 5> kAttributeBits = {{
    {0x40, 2},
    {0x20, 4},
    {0x10, 5},
    {0x08, 11},
    {0x04, 10},
}};

}  // namespace samna::convert::info
