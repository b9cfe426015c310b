// SPDX-License-Identifier: BSD-2-Clause
// The report of a table of documents: confidence, what they hold, and every finding with its
// kind and both offsets; the counts against what the filter itself reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "documents.h"
#include "info_support.h"

namespace samna::test {
namespace {

using convert::Confidence;
using convert::InfoReport;
using writer::IndexBlock;

// ---- Documents --------------------------------------------------------------------------------

Records sampleWithoutEnd() {
  // The end record is two bytes, F5 and its type, so cutting two bytes leaves 254 of the sample's
  // 256. They go into a new Records as raw bytes so that a caller can append to them, as the
  // MarkerAsTheLastByte row does.
  Records r = sampleRecords();
  Bytes bytes = r.bytes();
  bytes.resize(bytes.size() - 2);  // the end record
  Records out;
  out.raw(bytes);
  return out;
}

// A file of IndexPage 0 with `entries` and continuation, `records` in block 1, `blocks` long.
Bytes image(std::vector<int16_t> entries, const Records &records, uint32_t blocks = 2, int16_t continuation = 0) {
  // The entries are written as given, including empty ones and blocks that do not exist.
  writer::Image img;
  img.setIndex(0, IndexBlock{writer::kSignature, continuation, 0, std::move(entries)});
  img.setBlock(1, records.bytes());
  // Fixes the file's length whatever the entries claim. Two blocks give 1024 bytes, just
  // IndexBlock 0 and block 1; with 255 blocks, block 254 exists too, which is where IndexPage 1
  // would begin (254 * 512 = 130048).
  img.resize(size_t{blocks} * kBlock);
  return img.bytes();
}

// Works on its own copy of the file; `at` must lie inside it.
Bytes withByte(Bytes file, size_t at, uint8_t value) {
  file[at] = value;
  return file;
}

Bytes cut(Bytes file, size_t size) {
  // Meant for sizes up to the file's own; a larger one would append zero bytes.
  file.resize(size);
  return file;
}

// ---- Expectations -----------------------------------------------------------------------------

// The counts of a report as one line, so that a table row states them at a glance.
std::string counts(const InfoReport &r) {
  // Paragraphs and characters are taken from `contents`, which the record walk fills, and not from
  // the report's own `paragraphs` and `characters`, which stand for the filter's read.
  const auto &c = r.contents;
  std::string records;
  for (size_t t = 0; t < c.records.size(); ++t) {
    // Written as type x count, so "1x2" is two records of type 1. Types that do not occur are left
    // out, which makes an unexpected type show up as a difference in the row.
    if (c.records[t] != 0) records += " " + std::to_string(t) + "x" + std::to_string(c.records[t]);
  }
  return std::string(convert::confidenceWord(r.confidence)) + " pages " + std::to_string(r.indexPages) + " blocks " +
         std::to_string(r.dataBlocks) + " records" + records + " rulers " + std::to_string(c.rulerRecords) + "/" +
         std::to_string(c.rulerEntries) + " lines " + std::to_string(c.textLines) + "+" + std::to_string(c.pairsLines) +
         " paragraphs " + std::to_string(c.paragraphs) + " chars " + std::to_string(c.textCodes) + " attrs " +
         std::to_string(r.attributes) + " stray " + std::to_string(c.strayBytes) + (c.bodyStart ? " body" : "") +
         (c.endRecord ? " end" : "");
}

// A finding as "kind stream file", then the phrase its message must hold.
struct Expected {
  // An offset that does not exist is -1, as in "damage 0 -1" for the empty file, which has no byte
  // to point at.
  std::string where;
  // Looked for anywhere in the message, so a row needs only the part that matters to it.
  std::string phrase;
};

// Must give the same form as Expected::where, since the two strings are compared whole.
std::string whereOf(const convert::Warning &w) {
  return w.kind + " " + std::to_string(w.streamOffset) + " " + std::to_string(w.fileOffset);
}

struct Case {
  std::string name;
  // A function, not the bytes, so that a document is built only when the test reaches its row.
  std::function<Bytes()> file;
  std::string counts;
  // Complete and in the report's order: an extra finding fails the row just as a missing one does.
  std::vector<Expected> findings;
};

// The sample: body start at 0, ruler at 4, a text line at 184, a pairs line at 220, the end
// record at 254; packed in block 1, so that stream offset s is file offset 512 + s.
const char *kSampleCounts = " records 1x2 3x1 254x1 255x1 rulers 1/1 lines 1+1 paragraphs 2 chars 19 attrs 5 stray 0";

// A finding about the index has the file offset of the word at fault. Entries start at byte 6 of
// the IndexBlock and take two bytes each, so entry 2 of IndexPage 0 is at 8; the continuation word
// is at 2. Other findings point into the data: the sample cut to 512 + 200 bytes has its text line
// at stream offset 184, file offset 696, and its last byte at 199, file offset 711.
std::vector<Case> cases() {
  // Shared by the rows in which all of the sample's records are still found; each adds its own
  // confidence and block count before it. That includes BlockListedTwice: the end record closes
  // the count, so the second reading of block 1 adds neither records nor stray bytes.
  const std::string sample = kSampleCounts;
  // A table laid out by hand, a case to a line or two.
  // clang-format off
  return {
      {"Sample", [] { return packed(sampleRecords()); }, "yes pages 1 blocks 1" + sample + " body end", {}},
      {"OtherSignature", [] { return withByte(packed(sampleRecords()), 1, 0x54); },
       "no pages 1 blocks 1" + sample + " body end", {}},
      {"EmptyFile", [] { return Bytes{}; },
       "no pages 0 blocks 0 records rulers 0/0 lines 0+0 paragraphs 0 chars 0 attrs 0 stray 0",
       {{"damage 0 -1", "the file is empty"}, {"damage 0 -1", "without its end record"}}},
      {"ShorterThanABlock", [] { return cut(packed(sampleRecords()), 300); },
       "no pages 1 blocks 1 records rulers 0/0 lines 0+0 paragraphs 0 chars 0 attrs 0 stray 0",
       {{"damage 0 0", "(IndexBlock of IndexPage 0) is cut short by the end of the file: 300 of"},
        {"damage 0 6", "block 1 (data block of IndexPage 0, entry 1) lies past the end"},
        {"damage 0 299", "without its end record"}}},
      {"CutInsideATextLine", [] { return cut(packed(sampleRecords()), 512 + 200); },
       "probably pages 1 blocks 1 records 1x1 3x1 254x1 rulers 1/1 lines 0+0 paragraphs 0 chars 0 "
       "attrs 0 stray 0 body",
       {{"damage 0 512", "block 1 (data block of IndexPage 0, entry 1) is cut short by the end of the file: 200 of"},
        {"damage 184 696", "a text line record is cut short"},
        {"damage 199 711", "without its end record"}}},
      {"StrayBytesBetweenRecords",
       [] { return packed(Records().bodyStart().raw({0, 7, 0}).text("ab").end()); },
       "probably pages 1 blocks 1 records 1x1 254x1 255x1 rulers 0/0 lines 1+0 paragraphs 0 chars 2 "
       "attrs 0 stray 3 body end",
       {{"damage 4 516", "3 stray bytes between records"}}},
      {"StrayByteBeforeTheFirstRecord", [] { return packed(Records().raw({9}).bodyStart().end()); },
       "no pages 1 blocks 1 records 254x1 255x1 rulers 0/0 lines 0+0 paragraphs 0 chars 0 attrs 0 "
       "stray 1 body end",
       {{"damage 0 512", "1 stray byte before the first record"}}},
      {"TextLinesBeforeTheBodyStart",
       [] { return packed(Records().text("x").text("x").bodyStart().text("y").end()); },
       "probably pages 1 blocks 1 records 1x3 254x1 255x1 rulers 0/0 lines 1+0 paragraphs 0 chars 1 "
       "attrs 0 stray 0 body end",
       {{"damage 0 512", "2 lines of text (text line records) before the start of the body"}}},
      {"RecordsOfOtherTypes",
       [] {
         // A record here is a four-byte head and its data, so the first type 2 record runs from 4
         // to 11, the empty one to 15, and type 9 starts at 15. Both type 2 records share one note
         // at the offset of the first. The F5 in the data of type 9 must not be taken for a new
         // record's marker.
         return packed(
             Records().bodyStart().record(2, {1, 2, 3}).record(2, {}).record(9, {0xF5}).text("a").end());
       },
       "yes pages 1 blocks 1 records 1x1 2x2 9x1 254x1 255x1 rulers 0/0 lines 1+0 paragraphs 0 "
       "chars 1 attrs 0 stray 0 body end",
       {{"note 4 516", "2 records of type 2, which hold no text the reader knows"},
        {"note 15 527", "1 record of type 9"}}},
      {"RulerClaimingMoreThanItsLength",
       [] {
         writer::RulerRecord ruler;
         // Replaces the length that would fit the entries. The ruler record is still counted but
         // its entries are not, and the text line behind it must be found all the same.
         ruler.length = 100;
         return packed(Records().bodyStart().ruler(ruler).text("ab").end());
       },
       "probably pages 1 blocks 1 records 1x1 3x1 254x1 255x1 rulers 1/0 lines 1+0 paragraphs 0 "
       "chars 2 attrs 0 stray 0 body end",
       {{"damage 4 516", "its entries count 156 bytes, its length says 100"}}},
      {"TextLineLongerThanItsLength",
       [] {
         writer::TextLine line;
         line.codes = writer::bytesOf("abc");
         line.runs = {{0x20, 3}};
         // Two bytes short of what the codes and runs take, which is 21. The line still counts
         // with its three characters and its attribute, and the line "d" after it is read too,
         // which makes four characters.
         line.length = 19;
         return packed(Records().bodyStart().line(line).text("d").end());
       },
       "probably pages 1 blocks 1 records 1x2 254x1 255x1 rulers 0/0 lines 2+0 paragraphs 0 chars 4 "
       "attrs 2 stray 0 body end",
       {{"damage 4 516", "takes 2 bytes more than its length of 19 says"}}},
      {"NoEndRecord", [] { return packed(sampleWithoutEnd()); },
       "probably pages 1 blocks 1 records 1x2 3x1 254x1 rulers 1/1 lines 1+1 paragraphs 2 chars 19 "
       "attrs 5 stray 258 body",
       {{"damage 254 766", "258 stray bytes at the end of the data"},
        {"damage 511 1023", "without its end record"}}},
      {"MarkerAsTheLastByte", [] { return cut(packed(sampleWithoutEnd().raw({0xF5})), 512 + 255); },
       "probably pages 1 blocks 1 records 1x2 3x1 254x1 rulers 1/1 lines 1+1 paragraphs 2 chars 19 "
       "attrs 5 stray 0 body",
       {{"damage 0 512", "is cut short by the end of the file: 255 of"},
        {"damage 254 766", "a record marker is the last byte of the data"},
        {"damage 254 766", "without its end record"}}},
      {"IgnoredAttributeBytes", [] { return packed(Records().bodyStart().text("ab", 0x21).pairs("c", 0x7D).end()); },
       "yes pages 1 blocks 1 records 1x2 254x1 255x1 rulers 0/0 lines 1+1 paragraphs 0 chars 3 attrs 0 "
       "stray 0 body end",
       {}},
      {"EveryAttribute", [] { return packed(Records().bodyStart().pairs("c", 0x7C).end()); },
       "yes pages 1 blocks 1 records 1x1 254x1 255x1 rulers 0/0 lines 0+1 paragraphs 0 chars 1 attrs 31 "
       "stray 0 body end",
       {}},
      {"BlockListedTwice", [] { return image({1, 1}, sampleRecords()); },
       "yes pages 1 blocks 2" + sample + " body end",
       {{"note 512 512", "block 1 is listed 2 times in the index (data block listed again); the document reads it each time"}}},
      {"EntryListsAnIndexBlock", [] { return image({1, 254}, sampleRecords(), 255); },
       "yes pages 1 blocks 2" + sample + " body end",
       {{"note 512 130048", "block 254 (data block of IndexPage 0, entry 2) is the block list of index page 1 (an IndexBlock)"}}},
      {"BlockPastTheEnd", [] { return image({1, 40}, sampleRecords()); },
       "probably pages 1 blocks 2" + sample + " body end",
       {{"damage 512 8", "block 40 (data block of IndexPage 0, entry 2) lies past the end of the file"}}},
      {"FirstBlockPastTheEnd", [] { return image({40, 1}, sampleRecords()); },
       "no pages 1 blocks 2 records rulers 0/0 lines 0+0 paragraphs 0 chars 0 attrs 0 stray 0",
       {{"damage 0 6", "block 40 (data block of IndexPage 0, entry 1) lies past the end"},
        {"damage 0 1023", "without its end record"}}},
      {"NextIndexPagePastTheEnd", [] { return image({1}, sampleRecords(), 3, 1); },
       "probably pages 1 blocks 1" + sample + " body end",
       {{"note 512 1024", "IndexPage 0 has empty entries after its last data block"},
        {"damage 1024 2", "(IndexBlock of IndexPage 1) would begin at file offset 130048, past the end of the file"}}},
      {"RecordsGoOnIntoTheBytesReadOn",
       [] {
         Records r;
         r.bodyStart().text(std::string(600, 'a')).end();  // 4 + 624 + 2 bytes
         writer::Image img;
         // Only block 1 is listed, although the 630 bytes of records need two blocks. The
         // remaining 118 lie in block 2, directly behind block 1 in the file, where the stream
         // reads on after the last used entry: stream offset 512 is file offset 1024. The text
         // line crosses that border and must come out whole.
         img.setIndex(0, IndexBlock{writer::kSignature, 0, 0, {1}});
         img.setBlock(1, Bytes(r.bytes().begin(), r.bytes().begin() + kBlock));
         img.setBlock(2, Bytes(r.bytes().begin() + kBlock, r.bytes().end()));
         return img.bytes();
       },
       "yes pages 1 blocks 1 records 1x1 254x1 255x1 rulers 0/0 lines 1+0 paragraphs 0 chars 600 "
       "attrs 0 stray 0 body end",
       {{"note 512 1024", "the document goes on past the last block that index page 0 lists"}}},
      {"NoUsedEntryOnIndexPage0", [] { return image({0, -1}, sampleRecords()); },
       "no pages 1 blocks 0" + sample + " body end",
       {{"note 0 512", "IndexPage 0 lists no data block: the document reads on through the bytes at file offset 512"}}},
  };
  // clang-format on
}

TEST(InfoReport, DocumentsAndWhatTheReportSaysOfThem) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    const InfoReport report = inspectBytes(c.file());
    EXPECT_EQ(counts(report), c.counts);
    // Fatal, because the loop below indexes both lists by the expected count. It also ends the
    // whole test, so rows after this one are not run; the printed report shows which findings
    // there were.
    ASSERT_EQ(report.findings.items.size(), c.findings.size()) << textOf(report, c.name);
    for (size_t i = 0; i < c.findings.size(); ++i) {
      const convert::Warning &w = report.findings.items[i];
      EXPECT_EQ(whereOf(w), c.findings[i].where) << w.message;
      EXPECT_NE(w.message.find(c.findings[i].phrase), std::string::npos) << w.message;
    }
    // The size compared above covers only findings that were kept, so none may have been dropped.
    EXPECT_EQ(report.findings.dropped, 0u);
  }
}

// Findings past the first 1000 are counted; how the stream ended is kept whatever is dropped.
TEST(InfoReport, FindingsPastTheCapAreCountedAndTheEndIsKept) {
  Records r;
  r.bodyStart();
  // Each round adds one stray byte and a four-byte body start, so stray byte i, counted from 0,
  // lies at stream offset 4 + 5 * i.
  for (int i = 0; i < 1500; ++i) r.raw({0}).bodyStart();
  const InfoReport report = inspectBytes(packed(r));
  ASSERT_EQ(report.findings.items.size(), convert::Warnings::kMax);
  // There are 1502 findings: 1500 stray bytes between records, the stray padding at the end, and
  // the missing end record. The last one always has a place, which leaves 999 for the other 1501,
  // so 502 are dropped.
  EXPECT_EQ(report.findings.dropped, 1500u + 1 - (convert::Warnings::kMax - 1));
  EXPECT_EQ(report.findings.items[998].message, "1 stray byte between records");
  // The last place before the one kept for the end: the 999th stray byte, at offset 4994.
  EXPECT_EQ(report.findings.items[998].streamOffset, 4 + 998 * 5);
  EXPECT_EQ(report.findings.items.back().message,
            "the document's data ends without its end record (the text may go on in data that is missing)");
  // Dropped findings still count here. The records take 7504 bytes and fill 15 blocks of 512, or
  // 7680, so 176 bytes of padding join the 1500.
  EXPECT_EQ(report.contents.strayBytes, 1500u + (kBlock * 15 - 4 - 1500 * 5));
}

// A document over two IndexPages, its blocks shuffled: every line counted, nothing found.
TEST(InfoReport, ALongDocumentOverTwoIndexPages) {
  Records r;
  r.bodyStart();
  uint64_t characters = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string line = "Line " + std::to_string(i) + " of a long document.";
    // Added up before the break code is appended, because the report's character count leaves
    // breaks out.
    characters += line.size();
    if (i % 2 == 0) {
      // Each variant carries an attribute of its own, so the check of both attributes below fails
      // if either variant's attributes are not read.
      r.text(line + "\x11", 0x08);
    } else {
      r.pairs(line + "\x11", 0x04);
    }
  }
  r.end();
  const writer::Packed p = writer::pack(r.bytes(), {253, 42});
  // An IndexBlock has room for 253 entries, or 129,536 bytes of data. This makes sure that the
  // text is long enough to need a second page, without which the test would not cover the step
  // between pages.
  ASSERT_EQ(p.pages, 2u);
  const InfoReport report = inspectBytes(p.file);
  EXPECT_EQ(report.confidence, Confidence::kYes);
  EXPECT_EQ(report.indexPages, 2u);
  EXPECT_EQ(report.dataBlocks, p.blocks.size());
  EXPECT_EQ(report.contents.textLines, 1000u);
  EXPECT_EQ(report.contents.pairsLines, 1000u);
  EXPECT_EQ(report.contents.paragraphs, 2000u);
  EXPECT_EQ(report.contents.textCodes, characters);
  // The stream is counted up to and including the end record; the padding in the last block is no
  // part of it.
  EXPECT_EQ(report.contents.streamBytes, r.size());
  EXPECT_EQ(report.attributes, SAMNA_ATTR_SUPERSCRIPT | SAMNA_ATTR_SUBSCRIPT);
  EXPECT_TRUE(report.findings.items.empty()) << textOf(report, "long");
}

// What the filter reads of the same documents: its finished lines and paragraph breaks.
TEST(InfoReport, LinesAndParagraphsAsTheFilterReadsThem) {
  // The cases where two counts could drift apart: a line before the body start, which counts for
  // neither side, a record of unknown type with a marker byte in its data, stray bytes, several
  // breaks in one line, and a run of length zero.
  const std::vector<Records> documents = {
      sampleRecords(),
      Records().text("before").bodyStart().text("a\x11").record(7, {0xF5, 1, 2}).pairs("bc\x11").end(),
      Records().bodyStart().raw({1, 2, 3}).text("x\x11y\x11z").end(),
      [] {
        writer::TextLine line;
        line.codes = writer::bytesOf("ab\x11");
        // The run lengths add up to the three codes, with an empty run in the middle that covers
        // none of them.
        line.runs = {{0, 1}, {0x40, 0}, {0x20, 2}};
        Records r;
        r.bodyStart().line(line).text("c\x11").end();
        return r;
      }(),
  };
  for (size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes file = packed(documents[i]);
    const InfoReport report = inspectBytes(file);
    Session session(file);
    session.open();
    // The filter's line number and its recorded events are complete only once it has read to the
    // end.
    session.readToEnd();
    uint64_t breaks = 0;
    // Adds 1 for each paragraph break; breaks of other kinds are passed over.
    for (const Event &e : session.recorder.events()) breaks += e.id == SO_BREAK && e.args[0] == SO_BREAK_PARAGRAPH;
    // The filter keeps one line number for both variants, so the report's two counts are added
    // before comparing.
    EXPECT_EQ(report.contents.textLines + report.contents.pairsLines,
              static_cast<uint64_t>(session.data().save.lineNo));
    EXPECT_EQ(report.contents.paragraphs, breaks);
  }
}

}  // namespace
}  // namespace samna::test
