// SPDX-License-Identifier: BSD-2-Clause
// The text reader, every character through the table's general rule.
#include "interface/output.h"
#include "reference.h"
#include "text/attributes.h"
#include "text/char_table.h"

namespace {

using namespace samna::text;
namespace out = samna::out;
using samna::reference::getByte;
using samna::reference::setAttributes;

constexpr int32_t kNoCharYet = -2;  // no character handled yet in this call

enum class LineEnd { kFinished, kStopped, kEndOfData };

// The state of one read call; every call starts it afresh.
struct Reader {
  CharFile *f;
  SamProc *context;
  LineHeader line;
  int32_t textPos = 0;
  int32_t curChar = kNoCharYet;
  int32_t column = 0;
  int32_t last208Column = -1;
  bool firstLine = true;
  bool lineStart = true;
  bool suppressJoin = false;
  uint8_t firstLineTabs = 0;
  uint8_t lineTabs = 0;

  SamSave &save() { return context->data.save; }
};

void reportIndents(Reader &r) {
  const SamSave &s = r.save();
  out::soIndents(r.context, out::twips(s.leftIndent), 0, out::twips(s.firstIndent));
}

// The next character of the line into curChar, with its attribute applied.
void fetchChar(Reader &r) {
  LineHeader &line = r.line;
  if (line.hasText == 0) {
    r.curChar = getByte(r.f, r.context);
    line.curAttr = static_cast<int16_t>(getByte(r.f, r.context));
    setAttributes(line.curAttr, r.context);
    line.recUsed += 2;
    return;
  }
  r.curChar = r.context->lineText[r.textPos++];
  if (line.runCount == 0) {
    line.curAttr = static_cast<int16_t>(getByte(r.f, r.context));
    setAttributes(line.curAttr, r.context);
    line.runCount = getByte(r.f, r.context);
    line.recUsed += 2;
  }
  --line.runCount;
}

// Code 208 cuts the line short: by 8 at its first, by 4 after a column-advancing character.
void shortenLine(Reader &r) {
  if (r.last208Column == -1) {
    r.line.charCount -= 8;
  } else if (r.column != r.last208Column) {
    r.line.charCount -= 4;
  }
}

void countLeadingIndent(Reader &r) {
  if (!r.lineStart) return;
  ++r.lineTabs;
  if (r.firstLine) ++r.firstLineTabs;
}

// A paragraph end; true when the host asks the reader to stop there.
bool endParagraph(Reader &r) {
  if (SetIndents(r.firstLineTabs, r.lineTabs, r.context) != 0) reportIndents(r);
  r.firstLine = true;
  if (out::soBreak(r.context, SO_BREAK_PARAGRAPH) == 1) return true;
  r.save().flags = static_cast<int16_t>(r.save().flags | kFlagParagraphEnded);
  return false;
}

// Handles curChar as the character table says; true when the host asked to stop.
bool handleChar(Reader &r) {
  if (r.curChar < 0) return false;  // end of data inside a pair
  const CharRule &rule = kCharTable[static_cast<uint8_t>(r.curChar)];
  if (rule.clearsLineStart) r.lineStart = false;
  switch (rule.action) {
    case CharAction::kPrint:
      if ((r.line.curAttr & kAttrIgnored) != 0) return false;
      out::soChar(r.context, r.curChar);
      break;
    case CharAction::kSpace: out::soChar(r.context, kSpaceCode); break;
    case CharAction::kSpecial: out::soSpecial(r.context, rule.a, rule.b); break;
    case CharAction::kNoJoin:
      out::soSpecial(r.context, rule.a, rule.b);
      r.suppressJoin = true;
      break;
    case CharAction::kNothing: break;
    case CharAction::kLeadingIndent: countLeadingIndent(r); break;
    case CharAction::kShorten:
      shortenLine(r);
      ++r.column;
      out::soChar(r.context, kSpaceCode);
      r.last208Column = r.column;
      return false;
    case CharAction::kParagraphEnd: return endParagraph(r);
  }
  if (rule.advancesColumn) ++r.column;
  return false;
}

// Reads the rest of the record past the line's characters.
bool skipRecordRest(Reader &r) {
  for (; r.line.recUsed < r.line.recLength; ++r.line.recUsed) {
    if (getByte(r.f, r.context) == kEndOfData) return false;
  }
  return true;
}

// A line that ended no paragraph is joined to the next by a space, unless it ends in one.
void closeLine(Reader &r) {
  SamSave &s = r.save();
  if ((s.flags & kFlagParagraphEnded) != 0) {
    s.flags = static_cast<int16_t>(s.flags & ~kFlagParagraphEnded);
    r.firstLineTabs = 0;
  } else {
    if (!r.suppressJoin && r.curChar != kSpaceCode && r.curChar != kNoCharYet) {
      out::soChar(r.context, kSpaceCode);
    }
    r.firstLine = false;
  }
  s.lineNo = static_cast<int32_t>(static_cast<uint32_t>(s.lineNo) + 1u);
  r.context->data.lineStartNo = s.lineNo;
  r.lineStart = true;
  r.suppressJoin = false;
  r.last208Column = -1;
  r.lineTabs = 0;
}

LineEnd readLine(Reader &r) {
  r.column = r.save().curLeft;
  r.textPos = 0;
  while (r.line.charCount > 0) {
    fetchChar(r);
    if (handleChar(r)) return LineEnd::kStopped;
    --r.line.charCount;
  }
  if (!skipRecordRest(r)) return LineEnd::kEndOfData;
  closeLine(r);
  return LineEnd::kFinished;
}

bool nextLine(Reader &r) {
  return samna::reference::scanLine(r.f, r.line, r.context->lineText, kLineTextCapacity, r.context) == 0;
}

}  // namespace

namespace samna::reference {

int32_t streamRead(CharFile *f, SamProc *context) {
  Reader r{f, context, {}};
  context->data.lineStartNo = r.save().lineNo;
  CheckAttributes(context);
  reportIndents(r);
  while (nextLine(r)) {
    switch (readLine(r)) {
      case LineEnd::kFinished: break;
      case LineEnd::kStopped: return 0;
      case LineEnd::kEndOfData: return -1;
    }
  }
  out::soBreak(context, SO_BREAK_DOCUMENT);
  return 0;
}

}  // namespace samna::reference
