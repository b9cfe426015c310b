// SPDX-License-Identifier: BSD-2-Clause
// Paragraph indents from the leading indent codes of a paragraph's first and last line.
#include "text/records.h"

namespace {

// Each leading indent code adds a column to the margin in force. The whole sum is compared,
// while the field keeps its low 8 bits, so a sum past 255 counts as a change every time.
bool applyIndent(uint8_t &field, uint8_t count, uint8_t left) {
  const int sum = count + left;
  if (field == sum) return false;
  field = static_cast<uint8_t>(sum);
  return true;
}

}  // namespace

namespace samna::text {

bool setIndents(uint8_t firstLineCount, uint8_t lineCount, SamProc *context) {
  SamSave &s = context->data.save;
  const bool first = applyIndent(s.firstIndent, firstLineCount, s.curLeft);
  const bool left = applyIndent(s.leftIndent, lineCount, s.curLeft);
  return first || left;
}

}  // namespace samna::text

extern "C" int32_t SetIndents(uint8_t firstLineCount, uint8_t lineCount, SamProc *context) {
  return samna::text::setIndents(firstLineCount, lineCount, context) ? 1 : 0;
}
