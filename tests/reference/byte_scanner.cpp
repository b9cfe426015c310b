// SPDX-License-Identifier: BSD-2-Clause
// The record scanner, every byte taken on its own.

#include "interface/output.h"
#include "reference.h"
#include "text/ruler.h"

namespace {

using namespace samna::text;
using samna::reference::getByte;
using samna::reference::getWord;

// Skips a payload; its length counts down as an unsigned 16-bit number.
bool skipPayload(CharFile *f, SamProc *context, uint16_t length) {
  for (; length != 0; --length) {
    if (getByte(f, context) == kEndOfData) return false;
  }
  return true;
}

// What of a ruler record is left to skip after its entries: nothing when more than its stated
// length was taken (the next record is found by its marker).
uint16_t rulerRemainder(int32_t remaining) { return remaining < 0 ? 0 : static_cast<uint16_t>(remaining); }

// A line's ruler takes effect before its characters: tab stops always, margins when they change.
void applyRuler(SamProc *context, int32_t format) {
  SamData &d = context->data;
  const int r = selectedRuler(d, format);
  if (r < 0) return;
  PutTabstops(static_cast<int16_t>(r), context);
  SamSave &s = d.save;
  if (d.rulerLeft[r] == s.curLeft && d.rulerRight[r] == s.curRight) return;
  s.curLeft = d.rulerLeft[r];
  s.curRight = d.rulerRight[r];
  const int32_t left = samna::out::twips(s.curLeft);
  samna::out::soMargins(context, left, samna::out::twips(s.curRight));
  samna::out::soIndents(context, left, 0, left);
}

void readText(CharFile *f, SamProc *context, LineHeader &line, uint8_t *text, uint32_t capacity) {
  line.charCount = static_cast<int16_t>(getWord(f, context));
  line.recUsed += 2;
  for (int32_t k = 0; k < line.charCount; ++k) {
    const int32_t code = getByte(f, context);
    if (static_cast<uint32_t>(k) < capacity) text[k] = static_cast<uint8_t>(code);
    ++line.recUsed;
  }
  line.curAttr = static_cast<int16_t>(getByte(f, context));
  samna::reference::setAttributes(line.curAttr, context);
  line.runCount = getByte(f, context);
  line.recUsed += 2;
}

int32_t readLineHeader(CharFile *f, LineHeader &line, uint8_t *text, uint32_t capacity, SamProc *context) {
  line.recLength = static_cast<int16_t>(getWord(f, context));
  applyRuler(context, getByte(f, context));
  line.recUsed = 1;
  for (int i = 0; i < kLineSkippedBytes; ++i) {
    if (getByte(f, context) == kEndOfData) return kEndOfData;
    ++line.recUsed;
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

namespace samna::reference {

using namespace samna::text;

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

}  // namespace samna::reference
