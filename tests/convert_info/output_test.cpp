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

TEST(InfoOutput, JsonOfASoundDocument) {
  EXPECT_EQ(jsonOf(inspectBytes(packed(sampleRecords())), "letter.sam"),
            R"({"schema":1,"file":"letter.sam","mime":"application/x-samna","confidence":"yes",)"
            R"("checks":{"signature":true,"data_inside":true,"entries_inside":true,"marker_at_start":true,)"
            R"("records_parse":true},"size":1024,"index_pages":1,"data_blocks":1,"stream_bytes":256,)"
            R"("records":{"text_line":2,"ruler":1,"body_start":1,"end":1},"rulers":{"records":1,"entries":1},)"
            R"("text_lines":{"total":2,"text":1,"pairs":1},"paragraphs":2,"characters":19,)"
            R"("attributes":["bold","underline"],"body_start":true,"end_record":true,"stray_bytes":0,)"
            R"("damage":[],"notes":[],"dropped":0})"
            "\n");
}

TEST(InfoOutput, TextOfASoundDocument) {
  EXPECT_EQ(textOf(inspectBytes(packed(sampleRecords())), "letter.sam"),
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
  EXPECT_EQ(jsonOf(inspectBytes(damaged()), "bad\xFF\xFEname.sam"),
            R"({"schema":1,"file":"bad��name.sam","mime":null,"confidence":"no",)"
            R"("checks":{"signature":true,"data_inside":true,"entries_inside":false,"marker_at_start":false,)"
            R"("records_parse":false},"size":1536,"index_pages":1,"data_blocks":4,"stream_bytes":768,)"
            R"("records":{"text_line":2,"ruler":1,"body_start":1,"end":1},"rulers":{"records":1,"entries":1},)"
            R"("text_lines":{"total":2,"text":1,"pairs":1},"paragraphs":2,"characters":19,)"
            R"("attributes":["bold","underline"],"body_start":true,"end_record":true,"stray_bytes":512,)"
            R"("damage":[{"message":"512 stray bytes before the first record","stream_offset":0,"file_offset":1024},)"
            R"({"message":"data block 40 (IndexPage 0, entry 3) lies past the end of the file",)"
            R"("stream_offset":1024,"file_offset":20480}],)"
            R"("notes":[{"message":"data block 2 is listed 2 times; the stream reads it each time",)"
            R"("stream_offset":null,"file_offset":1024}],"dropped":0})"
            "\n");
}

TEST(InfoOutput, TextOfADamagedFile) {
  EXPECT_EQ(textOf(inspectBytes(damaged()), "bad.sam"),
            "file         bad.sam\n"
            "confidence   no (not a Samna document)\n"
            "size         1536 bytes, 1 IndexPage, 4 data blocks\n"
            "stream       768 bytes, 512 stray bytes\n"
            "records      5: 2 text_line, 1 ruler, 1 body_start, 1 end\n"
            "rulers       1 record, 1 entry\n"
            "text lines   2: 1 text, 1 pairs\n"
            "paragraphs   2\n"
            "characters   19\n"
            "attributes   bold, underline\n"
            "damage       2\n"
            "  stream 0, file 1024: 512 stray bytes before the first record\n"
            "  stream 1024, file 20480: data block 40 (IndexPage 0, entry 3) lies past the end of the file\n"
            "notes        1\n"
            "  not reached, file 1024: data block 2 is listed 2 times; the stream reads it each time\n");
}

}  // namespace
}  // namespace samna::test
