// SPDX-License-Identifier: BSD-2-Clause
// The text reader: text line records to characters, specials, indents and paragraph breaks.
#include <algorithm>

#include "interface/output.h"
#include "storage/byte_stream.h"
#include "text/attributes.h"
#include "text/char_table.h"
#include "text/records.h"

namespace {

using namespace samna::text;
namespace out = samna::out;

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

using samna::storage::getByte;

// A (code, attribute byte) pair of the logical stream; both bytes at once when the buffer
// holds them short of the block's end.
void readPair(Reader &r) {
  constexpr int32_t kPairBytes = 2;
  if (samna::storage::directBytes(r.f, r.context) >= kPairBytes) {
    const uint8_t *pair = samna::storage::takeDirect(r.f, r.context, kPairBytes);
    r.curChar = pair[0];
    r.line.curAttr = pair[1];
    return;
  }
  r.curChar = getByte(r.f, r.context);
  r.line.curAttr = static_cast<int16_t>(getByte(r.f, r.context));
}

// The next character of the line into curChar, with its attribute applied.
void fetchChar(Reader &r) {
  LineHeader &line = r.line;
  if (line.hasText == 0) {
    readPair(r);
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
  if (setIndents(r.firstLineTabs, r.lineTabs, r.context)) reportIndents(r);
  r.firstLine = true;
  if (out::soBreak(r.context, SO_BREAK_PARAGRAPH) == 1) return true;
  r.save().flags = static_cast<int16_t>(r.save().flags | kFlagParagraphEnded);
  return false;
}

// The codes of the table's rows other than the plain and the space rows.
bool handleOtherChar(Reader &r, const CharRule &rule) {
  if (rule.clearsLineStart) r.lineStart = false;
  switch (rule.action) {
    case CharAction::kPrint:
    case CharAction::kSpace: break;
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

// Handles curChar as the character table says; true when the host asked to stop. A plain
// character and a space take one path: SoChar of what the row sends, unless the attribute
// byte's ignored bit holds back a plain character.
bool handleChar(Reader &r) {
  if (r.curChar < 0) return false;  // end of data inside a pair
  const CharRule &rule = kCharTable[static_cast<uint8_t>(r.curChar)];
  if (!rule.sendsChar) [[unlikely]]
    return handleOtherChar(r, rule);
  r.lineStart = false;
  if ((r.line.curAttr & rule.ignoredBy) != 0) return false;
  out::soChar(r.context, rule.sent);
  ++r.column;
  return false;
}

// Characters of a text-variant line that the current attribute run covers and the plain path
// handles, one after another, with the reader's own bookkeeping brought up to date once after
// them (none of it is the host's to see). Gives how many were handled.
int32_t sendPlainRun(Reader &r) {
  LineHeader &line = r.line;
  const int32_t covered = line.runCount > 0 ? line.runCount : line.runCount < 0 ? line.charCount : 0;
  const int32_t limit = std::min(line.charCount, covered);
  SamProc *const context = r.context;
  const uint8_t *codes = context->lineText + r.textPos;
  const int32_t attr = line.curAttr;
  int32_t n = 0;
  int32_t sent = 0;
  if ((attr & kAttrIgnored) == 0) {  // a run that holds nothing back: every character is sent
    for (; n < limit; ++n) {
      const int32_t send = kPlainSends[codes[n]];
      if (send < 0) break;
      out::soChar(context, send & kSentMask);
    }
    sent = n;
  } else {
    for (; n < limit; ++n) {
      const int32_t send = kPlainSends[codes[n]];
      if (send < 0) break;
      if ((attr & (send >> kSendShift)) != 0) continue;
      out::soChar(context, send & kSentMask);
      ++sent;
    }
  }
  if (n == 0) return 0;
  r.lineStart = false;
  r.curChar = codes[n - 1];
  r.textPos += n;
  r.column += sent;
  line.charCount -= n;
  line.runCount -= n;
  return n;
}

// Pairs of a pairs-variant line whose code the plain path handles, while the buffer holds both
// bytes of the next pair short of the block's end. The buffer and blockOffset move with every
// pair, before its attribute byte is applied and its character sent, as the host may look at
// them then; the reader's own bookkeeping is brought up to date once after them. Gives how many
// were handled.
int32_t sendPlainPairs(Reader &r) {
  constexpr int32_t kPairBytes = 2;
  LineHeader &line = r.line;
  CharFile *const f = r.f;
  SamProc *const context = r.context;
  const int32_t limit = line.charCount;
  int32_t n = 0;
  int32_t sent = 0;
  int32_t code = 0;
  int32_t attr = 0;
  while (n < limit && samna::storage::directBytes(f, context) >= kPairBytes) {
    const int32_t send = kPlainSends[*f->next];
    if (send < 0) break;
    const uint8_t *pair = samna::storage::takeDirect(f, context, kPairBytes);
    code = pair[0];
    attr = pair[1];
    setAttributes(static_cast<int16_t>(attr), context);
    ++n;
    if ((attr & (send >> kSendShift)) != 0) continue;
    out::soChar(context, send & kSentMask);
    ++sent;
  }
  if (n == 0) return 0;
  r.lineStart = false;
  r.curChar = code;
  r.column += sent;
  line.curAttr = static_cast<int16_t>(attr);
  line.charCount -= n;
  line.recUsed += kPairBytes * n;
  return n;
}

// Reads the rest of the record past the line's characters.
bool skipRecordRest(Reader &r) {
  if (r.line.recUsed >= r.line.recLength) return true;
  const auto rest = static_cast<uint32_t>(r.line.recLength - r.line.recUsed);
  r.line.recUsed = r.line.recLength;
  return samna::storage::skipBytes(r.f, r.context, rest);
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
    if ((r.line.hasText != 0 ? sendPlainRun(r) : sendPlainPairs(r)) > 0) continue;
    fetchChar(r);
    if (handleChar(r)) return LineEnd::kStopped;
    --r.line.charCount;
  }
  if (!skipRecordRest(r)) return LineEnd::kEndOfData;
  closeLine(r);
  return LineEnd::kFinished;
}

bool nextLine(Reader &r) { return scanLine(r.f, r.line, r.context->lineText, kLineTextCapacity, r.context) == 0; }

}  // namespace

extern "C" int32_t VwStreamRead(CharFile *f, SamProc *context) {
  Reader r{f, context, {}};
  context->data.lineStartNo = r.save().lineNo;
  reportAttributes(context);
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
