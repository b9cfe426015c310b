// SPDX-License-Identifier: BSD-2-Clause
// The two forms of the report, byte for byte: a sound document, and a damaged one with a block
// the stream never reaches, a note, and a name that is not UTF-8.
#include <gtest/gtest.h>

#include "info_support.h"

namespace samna::test {
namespace {

// Blocks 1 and 2 in the reading order 2, 1, 40, 2: the sample lies in block 1, block 2 holds
// stray bytes and block 40 is past the end of the file, so the stream ends there.
Bytes damaged() {
  writer::Image image;
  image.setIndex(0, {writer::kSignature, 0, 0, {2, 1, 40, 2}});
  image.setBlock(1, sampleRecords().bytes());
  image.setBlock(2, Bytes(kBlock, 'z'));
  return image.bytes();
}

// What the filter's read of the sample delivers, which info counts besides its walk.
convert::InfoReport withCounts(convert::InfoReport report) {
  report.paragraphs = 2;
  report.characters = 19;
  return report;
}

TEST(InfoOutput, JsonOfASoundDocument) {
  EXPECT_EQ(jsonOf(withCounts(inspectBytes(packed(sampleRecords()))), "letter.sam"),
            R"({"schema":2,"file":"letter.sam","mime":"application/x-samna","confidence":"yes",)"
            R"("checks":{"signature":true,"data_inside":true,"entries_inside":true,"marker_at_start":true,)"
            R"("records_parse":true},"size":1024,"index_pages":1,"data_blocks":1,"stream_bytes":256,)"
            R"("records":{"text_line":2,"ruler":1,"body_start":1,"end":1},"rulers":{"records":1,"entries":1},)"
            R"("text_lines":{"total":2,"text":1,"pairs":1},"paragraphs":2,"characters":19,"text_codes":19,)"
            R"("attributes":["bold","underline"],"body_start":true,"end_record":true,"stray_bytes":0,)"
            R"("damage":[],"notes":[],"repairs":[],"limit":null,"salvage":null,"dropped":0})"
            "\n");
}

TEST(InfoOutput, TextOfASoundDocument) {
  EXPECT_EQ(textOf(withCounts(inspectBytes(packed(sampleRecords()))), "letter.sam"),
            "file         letter.sam\n"
            "confidence   yes (application/x-samna)\n"
            "size         1024 bytes, 1 IndexPage, 1 data block\n"
            "stream       256 bytes\n"
            "records      5: 2 text_line, 1 ruler, 1 body_start, 1 end\n"
            "rulers       1 record, 1 entry\n"
            "text lines   2: 1 text, 1 pairs\n"
            "paragraphs   2\n"
            "characters   19\n"
            "attributes   bold, underline\n"
            "damage       none\n"
            "notes        none\n");
}

TEST(InfoOutput, JsonOfADamagedFile) {
  EXPECT_EQ(
      jsonOf(inspectBytes(damaged()), "bad\xFF\xFEname.sam"),
      R"({"schema":2,"file":"bad��name.sam","file_hex":"626164fffe6e616d652e73616d","mime":null,"confidence":"no",)"
      R"("checks":{"signature":true,"data_inside":true,"entries_inside":false,"marker_at_start":false,)"
      R"("records_parse":false},"size":1536,"index_pages":1,"data_blocks":4,"stream_bytes":768,)"
      R"("records":{"text_line":2,"ruler":1,"body_start":1,"end":1},"rulers":{"records":1,"entries":1},)"
      R"("text_lines":{"total":2,"text":1,"pairs":1},"paragraphs":0,"characters":0,"text_codes":19,)"
      R"("attributes":["bold","underline"],"body_start":true,"end_record":true,"stray_bytes":512,)"
      R"("damage":[{"message":"512 stray bytes before the first record","stream_offset":0,"file_offset":1024},)"
      R"({"message":"block 40 (data block of IndexPage 0, entry 3) lies past the end of the file: the text it held is missing",)"
      R"("stream_offset":1024,"file_offset":10}],)"
      R"("notes":[{"message":"block 2 is listed 2 times in the index (data block listed again); the document reads it each time",)"
      R"("stream_offset":null,"file_offset":1024}],"repairs":[],"limit":null,"salvage":null,"dropped":0})"
      "\n");
}

// A file that is no Samna document is told so, with the check that failed, and nothing else.
TEST(InfoOutput, TextOfAFileThatIsNoDocument) {
  EXPECT_EQ(textOf(inspectBytes(damaged()), "bad\x1b[31m\nname.sam"),
            "file         bad\\033[31m\\nname.sam\n"
            "confidence   no (not a Samna document)\n"
            "why          its text does not begin with a record, as a document's does (no record marker F5 "
            "where the document's data begins)\n");
  Bytes pdf = writer::bytesOf("%PDF-1.4\n");
  pdf.resize(2048, ' ');
  EXPECT_EQ(textOf(inspectBytes(pdf), "x.pdf"),
            "file         x.pdf\n"
            "confidence   no (not a Samna document)\n"
            "why          it does not begin with the bytes 1A 53 that begin every Samna document; it begins "
            "with 25 50 44 46 2D 31 2E 34 (\"%PDF-1.4\")\n");
}

}  // namespace
}  // namespace samna::test
