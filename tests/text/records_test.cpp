// SPDX-License-Identifier: BSD-2-Clause
// The record stream around the text lines: records and stray bytes the reader passes over, and
// the end of the document, by its record or by end of data at every point where it can meet it.
#include <gtest/gtest.h>

#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;

// Records of every kind the scanner passes over, and stray bytes between them.
TEST(RecordStream, PassesOverRecordsAndStrayBytes) {
  Bytes big(0x8010, 'x');  // a length of 0x8000 or more is skipped whole
  big[100] = 0xF5;
  big[101] = 0xFF;
  writer::Records records;
  records.raw({0x00, 0x11, 0x01, 0xFE})
      .text("before the body start\x11")
      .record(2, {0xF5, 0xFF, 0xF5, 0x01})
      .bodyStart({0xF5, 0x01, 0x05, 0x00})  // a body start with a payload, skipped by its length
      .raw({0x41, 0x01, 0x03, 0x00})
      .text("a\x11")
      .record(0x80, {})
      .record(0xFD, {0xF5})
      .record(0x00, {0x11})
      .raw({0xF4, 0xF6})
      .record(7, big)
      .text("b\x11")
      .end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().ch('a').paragraph().ch('b').paragraph().end().str());
  Save save;
  save.lineNo = 2;
  EXPECT_EQ(o.save(), saveText(save.at(records.size(), (records.size() + 511) / 512).bytes()));
}

// Documents without text lines: the start announcements and the end of the document.
TEST(RecordStream, DocumentsWithoutTextLines) {
  struct Case {
    const char *name;
    Bytes file;
    uint8_t bodyStarted;
  };
  writer::Records onlyRecords;
  onlyRecords.bodyStart().record(2, {1, 2, 3}).end();
  writer::Records noBody;
  noBody.text("a\x11").end();
  writer::Image indexOnly;
  indexOnly.setIndex(0, {});
  const Case cases[] = {
      {"records but no line", document(onlyRecords), 1},
      {"lines before a body start that never comes", document(noBody), 0},
      {"an empty file", {}, 0},
      {"a file shorter than a block", Bytes(100, 0x00), 0},
      {"an IndexBlock and nothing else", indexOnly.bytes(), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Opened o(c.file);
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start().end().str());
    EXPECT_EQ(parseSave(o.s.save()).bodyStarted, c.bodyStarted);
    o.clear();
    EXPECT_EQ(o.read(), 0);  // and again
    EXPECT_EQ(o.text(), Calls().start().end().str());
  }
}

// The end record ends the call; nothing after it is read in that call.
TEST(RecordStream, EndRecordEndsTheCall) {
  writer::Records records;
  records.bodyStart().text("a").end().text("b\x11").end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().chars("a ").end().str());
  Save save;
  save.lineNo = 1;
  const size_t firstEnd = 4 + 4 + 18 + 1 + 2;
  EXPECT_EQ(o.save(), saveText(save.at(firstEnd).bytes()));
}

// A document without an end record ends where its data ends: the padding of its last block is
// read as stray bytes, then end of data.
TEST(RecordStream, DocumentWithoutEndRecord) {
  writer::Records records;
  records.bodyStart().text("a\x11");
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(), Calls().start().ch('a').paragraph().end().str());
  Save save;
  save.lineNo = 1;
  save.slot = writer::kEntriesPerPage;  // no further used entry
  save.blockOffset = 1;                 // the one byte asked for past the end
  EXPECT_EQ(o.save(), saveText(save.bytes()));
}

// End of data at every point of a small document: the file is cut after each byte of its
// logical stream and read in one call, then once more.
TEST(RecordStream, EndOfDataEverywhere) {
  writer::Records records;
  records.bodyStart();
  records.record(9, {1, 2, 3, 4, 5, 6});
  records.ruler(writer::RulerRecord::identity({writer::RulerEntry::margins(10, 65, {{'T', 20}})}));
  const size_t line1 = records.size();
  records.line(pairsLine(writer::bytesOf("ab\x11"), {}));
  const size_t line2 = records.size();
  writer::TextLine text;
  text.codes = writer::bytesOf("cd\x11");
  text.runs = {{0x40, 1}, {0x00, 2}};
  text.tail = {7, 7};
  text.format = 1;
  records.line(text);
  const size_t endRecord = records.size();
  records.end();
  const Calls line1Calls = Calls().chars("ab").paragraph();
  const Calls rulerCalls = Calls().tabs({{'T', 20}}).margins(10, 65);

  struct Expect {
    int32_t result;
    Calls calls;  // after the start announcements
    int32_t lineNo;
    int16_t flags;
    uint8_t attrBits, bodyStarted, curLeft;
  };
  auto expectFor = [&](size_t cut) -> Expect {
    // The body start sets its flag once its type byte is read, whatever follows.
    if (cut < 4) return {0, Calls().end(), 0, 0, 0, cut >= 2 ? uint8_t{1} : uint8_t{0}, 0};
    if (cut < line1) return {0, Calls().end(), 0, 0, 0, 1, 0};  // in the unknown or the ruler record
    // Into the pairs line: envelope 4, format 1, 12 bytes, has-text 1, pairs 6, tail 2.
    const size_t p = cut - line1;
    if (p < 17) return {0, Calls().end(), 0, 0, 0, 1, 0};     // before its has-text byte
    if (p < 20) return {-1, {}, 0, 0, 0, 1, 0};               // has-text -1 (text variant) or a pair cut
    if (p < 22) return {-1, Calls().ch('a'), 0, 0, 0, 1, 0};  // 'b' with attribute -1 is silent
    if (p < 23) return {-1, Calls().chars("ab"), 0, 0, 0, 1, 0};
    if (cut < line2) return {-1, line1Calls, 0, kFlagParagraphEnded, 0, 1, 0};  // the 17 acts on
    // Into the text line: envelope 4, format 1, 12 bytes, has-text 1, T 2, codes 3, runs 4, tail 2.
    const size_t t = cut - line2;
    const Calls read = Calls(line1Calls).then(rulerCalls);
    const Calls para = Calls().indents(10, 10).paragraph();
    if (t < 5) return {0, Calls(line1Calls).end(), 1, 0, 0, 1, 0};  // before the format number
    if (t < 17) return {0, Calls(read).end(), 1, 0, 0, 1, 10};      // in the 12 bytes
    if (t < 20) return {-1, read, 1, 0, 0, 1, 10};                  // has-text or T cut: no codes
    if (t < 23) return {-1, read, 1, 0, 0, 1, 10};                  // codes cut: the attribute -1 silences them all
    if (t < 24) return {-1, Calls(read).then(para), 1, kFlagParagraphEnded, 0, 1, 10};  // only 17 acts
    if (t < 25) {  // the first run's length missing: its attribute holds for the whole line
      return {-1, Calls(read).attr(2, true).chars("cd").then(para), 1, kFlagParagraphEnded, 0x40, 1, 10};
    }
    if (t < 26) {  // the second run's attribute missing: -1 silences 'd'
      return {-1, Calls(read).attr(2, true).ch('c').then(para), 1, kFlagParagraphEnded, 0x40, 1, 10};
    }
    const Calls full = Calls(read).attr(2, true).ch('c').attr(2, false).ch('d').then(para);
    if (cut < endRecord) return {-1, full, 1, kFlagParagraphEnded, 0, 1, 10};
    return {0, Calls(full).end(), 2, 0, 0, 1, 10};
  };

  const Bytes whole = document(records);
  for (size_t cut = 0; cut <= records.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(writer::kBlockSize + cut));
    Opened o(file);
    const Expect e = expectFor(cut);
    EXPECT_EQ(o.read(), e.result);
    EXPECT_EQ(o.text(), Calls().start().then(e.calls).str());
    Save save = parseSave(o.s.save());
    EXPECT_EQ(save.lineNo, e.lineNo);
    EXPECT_EQ(save.flags, e.flags);
    EXPECT_EQ(save.attrBits, e.attrBits);
    EXPECT_EQ(save.bodyStarted, e.bodyStarted);
    EXPECT_EQ(save.curLeft, e.curLeft);
    EXPECT_EQ(save.curRight, e.curLeft == 10 ? 65 : 75);

    // Whatever the first call met, the next one finds the document ended.
    o.clear();
    EXPECT_EQ(o.read(), 0);
    EXPECT_EQ(o.text(), Calls().start(e.attrBits, save.leftIndent, save.firstIndent).end().str());
  }
}

}  // namespace
}  // namespace samna::test
