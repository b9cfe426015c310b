// SPDX-License-Identifier: BSD-2-Clause
// The payloads the walk reads into: ruler records and text lines, byte for byte as the filter
// reads them, so that the walk stands where the filter's scanner stands after each record.
#include <algorithm>
#include <span>
#include <string>

#include "info/record_walk.h"

namespace samna::convert::info {

// The format map and the bytes not interpreted, then the entries, counted by their word counts
// (2n + 2 bytes each) while fewer than 60 are read and used + 4 is below the length.
uint16_t RecordWalk::ruler(int32_t length, Where at) {
  ++out_.rulerRecords;
  for (int i = 0; i < kRulerMapBytes; ++i) byte();
  for (int i = 0; i < kRulerSkippedBytes; ++i) {
    if (byte() == kEndOfData) break;
  }
  int32_t used = kRulerEntriesStart;
  int r = 0;
  for (; r < kRulerCount && used + kRulerEntryMinimum < length && !walk_.ended(); ++r) {
    const int32_t n = static_cast<int16_t>(word());
    used += 2 * n + 2;
    if (n == 0) continue;
    for (int i = 0; i < kEntrySkippedWords; ++i) word();
    for (int32_t pair = 0; pair < n - kEntrySkippedWords && !walk_.ended(); ++pair) word();
  }
  out_.rulerEntries += static_cast<uint64_t>(r);
  const int32_t remaining = length - used;
  if (remaining >= 0) return static_cast<uint16_t>(remaining);
  if (!walk_.ended()) {
    findings_.damage("a ruler record claims more than its length: its entries count " + std::to_string(used) +
                         " bytes, its length says " + std::to_string(length),
                     at);
  }
  return 0;  // the next record is found by its marker
}

// The header, then the characters; what is left of the stated length is skipped.
void RecordWalk::textLine(Where at) {
  const int32_t length = static_cast<int16_t>(word());
  byte();  // the format number
  skip(kLineSkippedBytes);
  if (walk_.ended()) return;
  const int32_t hasText = byte();
  const int32_t used = hasText == 0 ? linePairs(length) : lineText();
  if (used < length) {
    skip(static_cast<uint32_t>(length - used));
    if (walk_.ended()) return;
  }
  if (used > length && !walk_.ended()) {
    findings_.damage("a text line takes " + std::to_string(used - length) + " bytes more than its length of " +
                         std::to_string(length) + " says",
                     at);
  }
}

// N = L / 2 - 8 (code, attribute byte) pairs; gives the payload bytes taken.
int32_t RecordWalk::linePairs(int32_t length) {
  ++out_.pairsLines;
  const int32_t n = length / 2 - kPairsHeaderWords;
  if (n > 0) pairs(static_cast<uint32_t>(n));
  return kLineHeaderBytes + (n > 0 ? 2 * n : 0);
}

// T codes, then attribute runs: the first with the header, each further one read when the
// current run is used up, as the reader walks the T characters. Gives the payload bytes taken.
// (The reader walks fewer characters after a code 208 and may read fewer runs; the two part only
// when the runs read here reach past the line's stated length, which is reported.)
int32_t RecordWalk::lineText() {
  ++out_.textLines;
  const int32_t t = static_cast<int16_t>(word());
  if (t > 0) codes(static_cast<uint32_t>(t));
  attribute(byte());
  int32_t runCount = byte();
  int32_t used = kLineHeaderBytes + 2 + (t > 0 ? t : 0) + 2;
  // A run covers runCount characters; one of length 0 (or -1 at the end of the data) ends no
  // more, and the remaining characters read nothing.
  for (int32_t k = 0; k < t && !walk_.ended();) {
    if (runCount == 0) {
      attribute(byte());
      runCount = byte();
      used += 2;
    }
    if (runCount <= 0) break;
    const int32_t covered = std::min(runCount, t - k);
    k += covered;
    runCount -= covered;
  }
  return used;
}

void RecordWalk::codes(uint32_t n) {
  while (n != 0) {
    const uint32_t taken = walk_.take(n, [&](std::span<const uint8_t> bytes) {
      uint64_t breaks = 0;
      for (const uint8_t code : bytes) breaks += code == kParagraphCode ? 1 : 0;
      out_.paragraphs += breaks;
      out_.textCodes += bytes.size() - breaks;
    });
    if (taken == 0) return;
    n -= taken;
  }
}

// The pairs' bytes alternate, code first, across the spans they come in: a span may begin with
// the attribute byte of a pair that the last one began, and end with the code of one that the
// next one ends.
void RecordWalk::pairs(uint32_t n) {
  uint64_t left = uint64_t{n} * 2;
  bool attributeNext = false;
  uint64_t codes = 0;
  uint64_t breaks = 0;
  uint8_t bits = 0;
  const auto takeCode = [&](uint8_t b) {
    ++codes;
    breaks += b == kParagraphCode ? 1 : 0;
  };
  const auto takeAttribute = [&](uint8_t b) { bits |= (b & kAttrIgnored) != 0 ? 0 : b & kAttrBitsUsed; };
  while (left != 0) {
    const uint32_t most = static_cast<uint32_t>(std::min<uint64_t>(left, kBlockSize));
    const uint32_t taken = walk_.take(most, [&](std::span<const uint8_t> bytes) {
      size_t i = 0;
      if (attributeNext) takeAttribute(bytes[i++]);
      for (; i + 1 < bytes.size(); i += 2) {
        takeCode(bytes[i]);
        takeAttribute(bytes[i + 1]);
      }
      attributeNext = i < bytes.size();
      if (attributeNext) takeCode(bytes[i]);
    });
    if (taken == 0) break;
    left -= taken;
  }
  out_.paragraphs += breaks;
  out_.textCodes += codes - breaks;
  out_.attributeBits |= static_cast<uint8_t>(bits);
}

void RecordWalk::character(int32_t code) {
  if (code == kEndOfData) return;
  if (code == kParagraphCode) {
    ++out_.paragraphs;
  } else {
    ++out_.textCodes;
  }
}

void RecordWalk::attribute(int32_t value) {
  if (value == kEndOfData || (value & kAttrIgnored) != 0) return;
  for (const AttributeBit &a : kAttributeBits) {
    if ((value & a.bit) != 0) out_.attributeBits |= a.bit;
  }
}

}  // namespace samna::convert::info
