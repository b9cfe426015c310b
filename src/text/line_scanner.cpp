// SPDX-License-Identifier: BSD-2-Clause
// The record scanner: stray bytes dropped, body start and rulers taken in, other records
// skipped, and the header of the next text line parsed.

#include <algorithm>
#include <cstring>

#include "interface/output.h"
#include "storage/byte_stream.h"
#include "text/attributes.h"
#include "text/records.h"
#include "text/ruler.h"

namespace {

using namespace samna::text;

using samna::storage::directBytes;
using samna::storage::getByte;
using samna::storage::getWord;
using samna::storage::takeDirect;

// Skips a payload; its length counts down as an unsigned 16-bit number.
bool skipPayload(CharFile *f, SamProc *context, uint16_t length) {
  return samna::storage::skipBytes(f, context, length);
}

// What of a ruler record is left to skip after its entries: nothing when more than its stated
// length was taken (the next record is found by its marker).
uint16_t rulerRemainder(int32_t remaining) { return remaining < 0 ? 0 : static_cast<uint16_t>(remaining); }

// A line's ruler takes effect before its characters: tab stops always, margins when they change.
void applyRuler(SamProc *context, int32_t format) {
  SamData &d = context->data;
  const int r = selectedRuler(d, format);
  if (r < 0) return;
  putTabstops(static_cast<int16_t>(r), context);
  SamSave &s = d.save;
  if (d.rulerLeft[r] == s.curLeft && d.rulerRight[r] == s.curRight) return;
  s.curLeft = d.rulerLeft[r];
  s.curRight = d.rulerRight[r];
  const int32_t left = samna::out::twips(s.curLeft);
  samna::out::soMargins(context, left, samna::out::twips(s.curRight));
  samna::out::soIndents(context, left, 0, left);
}

// The line's codes, as many as the buffer holds short of the block's end at a time, the rest
// byte by byte; the first `capacity` are kept in `text`.
void readCodes(CharFile *f, SamProc *context, int32_t count, uint8_t *text, uint32_t capacity) {
  for (int32_t k = 0; k < count;) {
    const int32_t n = std::min(directBytes(f, context), count - k);
    if (n == 0) {
      const int32_t code = getByte(f, context);
      if (static_cast<uint32_t>(k) < capacity) text[k] = static_cast<uint8_t>(code);
      ++k;
      continue;
    }
    const uint8_t *codes = takeDirect(f, context, n);
    if (static_cast<uint32_t>(k) < capacity) {
      std::memcpy(text + k, codes, std::min(static_cast<uint32_t>(n), capacity - static_cast<uint32_t>(k)));
    }
    k += n;
  }
}

void readText(CharFile *f, SamProc *context, LineHeader &line, uint8_t *text, uint32_t capacity) {
  line.charCount = static_cast<int16_t>(getWord(f, context));
  line.recUsed += 2;
  if (line.charCount > 0) {
    readCodes(f, context, line.charCount, text, capacity);
    line.recUsed += line.charCount;
  }
  line.curAttr = static_cast<int16_t>(getByte(f, context));
  setAttributes(line.curAttr, context);
  line.runCount = getByte(f, context);
  line.recUsed += 2;
}

int32_t readLineHeader(CharFile *f, LineHeader &line, uint8_t *text, uint32_t capacity, SamProc *context) {
  line.recLength = static_cast<int16_t>(getWord(f, context));
  applyRuler(context, getByte(f, context));
  line.recUsed = 1;
  if (directBytes(f, context) >= kLineSkippedBytes) {
    takeDirect(f, context, kLineSkippedBytes);  // bytes in the buffer: no end of data among them
    line.recUsed += kLineSkippedBytes;
  }
  for (; line.recUsed <= kLineSkippedBytes; ++line.recUsed) {
    if (getByte(f, context) == kEndOfData) return kEndOfData;
  }
  line.hasText = static_cast<int16_t>(getByte(f, context));
  line.recUsed = kLineHeaderUsed;
  if (line.hasText == 0) {
    line.charCount = static_cast<int16_t>(line.recLength) / 2 - 8;
  } else {
    readText(f, context, line, text, capacity);
  }
  return 0;
}

}  // namespace

namespace samna::text {

int32_t scanLine(CharFile *f, LineHeader &line, uint8_t *text, uint32_t capacity, SamProc *context) {
  SamSave &s = context->data.save;
  for (;;) {
    int32_t byte = getByte(f, context);
    if (byte == kEndOfData) return kEndOfData;
    if (byte != kRecordMarker) continue;  // a stray byte
    const int32_t type = getByte(f, context);
    if (type == kTypeTextLine && s.bodyStarted != 0) {
      return readLineHeader(f, line, text, capacity, context);
    }
    if (type == kTypeEnd || type == kEndOfData) return kEndOfData;
    const int32_t length = static_cast<int16_t>(getWord(f, context));
    uint16_t toSkip = static_cast<uint16_t>(length);
    if (type == kTypeBodyStart) {
      s.bodyStarted = 1;
    } else if (type == kTypeRuler) {
      toSkip = rulerRemainder(readRulerRecord(length, f, context));
    }
    if (!skipPayload(f, context, toSkip)) return kEndOfData;
  }
}

}  // namespace samna::text

extern "C" int32_t GetLineLength(CharFile *f, int16_t *recUsed, int16_t *recLength, int16_t *charCount,
                                 uint8_t *lineText, int16_t *hasText, int16_t *curAttr, int16_t *runCount,
                                 SamProc *context) {
  samna::text::LineHeader line;
  line.recUsed = *recUsed;
  line.recLength = *recLength;
  line.charCount = *charCount;
  line.hasText = *hasText;
  line.curAttr = *curAttr;
  line.runCount = *runCount;
  const int32_t result = samna::text::scanLine(f, line, lineText, samna::text::kLineTextMax, context);
  *recUsed = static_cast<int16_t>(line.recUsed);
  *recLength = static_cast<int16_t>(line.recLength);
  *charCount = static_cast<int16_t>(line.charCount);
  *hasText = line.hasText;
  *curAttr = line.curAttr;
  *runCount = static_cast<int16_t>(line.runCount);
  return result;
}
