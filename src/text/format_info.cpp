// SPDX-License-Identifier: BSD-2-Clause
// Parsing a ruler record's payload into the ruler tables.
#include <cstring>

#include "storage/byte_stream.h"
#include "text/records.h"
#include "text/ruler.h"

namespace {

using namespace samna::text;

inline uint8_t low8(int32_t value) { return static_cast<uint8_t>(value); }

void readFormatMap(CharFile *f, SamProc *context) {
  for (uint8_t &entry : context->data.rulerMap) entry = low8(samna::storage::getByte(f, context));
}

void skipUninterpreted(CharFile *f, SamProc *context) {
  for (int i = 0; i < kRulerSkippedBytes; ++i) {
    if (samna::storage::getByte(f, context) == kEndOfData) return;
  }
}

// Reads the (code, value) pairs of one entry into ruler r: the first "L" and the first "R"
// set the margins, every other pair is a tab stop while the row has room.
void readPairs(CharFile *f, SamProc *context, int r, int32_t pairs) {
  SamData &d = context->data;
  uint8_t *row = d.rulerTabs[r];
  int k = 0;
  bool seenLeft = false;
  bool seenRight = false;
  for (int32_t i = 0; i < pairs; ++i) {
    const int32_t code = samna::storage::getByte(f, context);
    const uint8_t value = low8(samna::storage::getByte(f, context));
    if (code == kPairLeft) {
      if (!seenLeft) d.rulerLeft[r] = value;
      seenLeft = true;
    } else if (code == kPairRight) {
      if (!seenRight) d.rulerRight[r] = value;
      seenRight = true;
    } else if (k < kRulerTabPairBytes) {
      row[k] = low8(code);
      row[k + 1] = value;
      k += 2;
    }
  }
  std::memset(row + k, kTabListEnd, static_cast<size_t>(kRulerTabBytes - k));
}

// One ruler entry; gives the bytes it occupies by its word count, 2n + 2.
int32_t readEntry(CharFile *f, SamProc *context, int r) {
  const int32_t n = static_cast<int16_t>(samna::storage::getWord(f, context));
  if (n != 0) {
    for (int i = 0; i < kEntrySkippedWords; ++i) samna::storage::getWord(f, context);
    readPairs(f, context, r, n - kEntrySkippedWords);
  }
  return 2 * n + 2;
}

}  // namespace

namespace samna::text {

int32_t readRulerRecord(int32_t length, CharFile *f, SamProc *context) {
  readFormatMap(f, context);
  skipUninterpreted(f, context);
  int32_t used = kRulerEntriesStart;
  for (int r = 0; r < kRulerCount && used + 4 < length; ++r) used += readEntry(f, context, r);
  return length - used;
}

}  // namespace samna::text

extern "C" int32_t GetFormatInfo(int16_t *recLength, CharFile *f, SamProc *context) {
  *recLength = static_cast<int16_t>(samna::text::readRulerRecord(*recLength, f, context));
  return 0;
}
