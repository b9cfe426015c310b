// The record scanner: stray bytes dropped, body start and rulers taken in, other records
// skipped, and the header of the next text line parsed.

#include "interface/output.h"
#include "storage/byte_stream.h"
#include "text/attributes.h"
#include "text/records.h"
#include "text/ruler.h"

namespace {

using namespace samna::text;

// Skips a payload; its length counts down as an unsigned 16-bit number.
bool skipPayload(CharFile *f, SamProc *context, uint16_t length) {
  for (; length != 0; --length) {
    if (samna::storage::getByte(f, context) == kEndOfData) return false;
  }
  return true;
}

// What of a ruler record is left to skip after its entries: nothing when more than its stated
// length was taken (the next record is found by its marker).
uint16_t rulerRemainder(int32_t remaining) {
  return remaining < 0 ? 0 : static_cast<uint16_t>(remaining);
}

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

void readText(CharFile *f, SamProc *context, LineHeader &line, uint8_t *text, uint32_t capacity) {
  line.charCount = static_cast<int16_t>(samna::storage::getWord(f, context));
  line.recUsed += 2;
  for (int32_t k = 0; k < line.charCount; ++k) {
    const int32_t code = samna::storage::getByte(f, context);
    if (static_cast<uint32_t>(k) < capacity) text[k] = static_cast<uint8_t>(code);
    ++line.recUsed;
  }
  line.curAttr = static_cast<int16_t>(samna::storage::getByte(f, context));
  setAttributes(line.curAttr, context);
  line.runCount = samna::storage::getByte(f, context);
  line.recUsed += 2;
}

int32_t readLineHeader(CharFile *f, LineHeader &line, uint8_t *text, uint32_t capacity,
                       SamProc *context) {
  line.recLength = static_cast<int16_t>(samna::storage::getWord(f, context));
  applyRuler(context, samna::storage::getByte(f, context));
  line.recUsed = 1;
  for (int i = 0; i < kLineSkippedBytes; ++i) {
    if (samna::storage::getByte(f, context) == kEndOfData) return kEndOfData;
    ++line.recUsed;
  }
  line.hasText = static_cast<int16_t>(samna::storage::getByte(f, context));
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
    int32_t byte = samna::storage::getByte(f, context);
    if (byte == kEndOfData) return kEndOfData;
    if (byte != kRecordMarker) continue;  // a stray byte
    const int32_t type = samna::storage::getByte(f, context);
    if (type == kTypeTextLine && s.bodyStarted != 0) {
      return readLineHeader(f, line, text, capacity, context);
    }
    if (type == kTypeEnd || type == kEndOfData) return kEndOfData;
    const int32_t length = static_cast<int16_t>(samna::storage::getWord(f, context));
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

extern "C" int32_t GetLineLength(CharFile *f, int16_t *recUsed, int16_t *recLength,
                                 int16_t *charCount, uint8_t *lineText, int16_t *hasText,
                                 int16_t *curAttr, int16_t *runCount, SamProc *context) {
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
