// SPDX-License-Identifier: BSD-2-Clause
// The event trace: every output call in the recorder's form, a version line first and the read's
// result last; with offsets, where the filter stood in the file at each line's first call.
#include <gtest/gtest.h>

#include <string>

#include "converting.h"
#include "documents.h"

namespace samna::test {
namespace {

using writer::Records;

Records sample() {
  Records body;
  body.ruler(writer::RulerRecord::identity({writer::RulerEntry::margins(10, 65, {writer::RulerPair{'N', 30}})}));
  body.text("Ab \"quoted\" \\ #\x1A\x11", 0x40, 1).pairs("after\x11");
  return body;
}

TEST(EventsOutput, IsTheRecordersFormBetweenAVersionLineAndTheReadsResult) {
  const Bytes file = documentOf(sample());
  const Converted c = convertBytes(file, SAMNA_FORMAT_EVENTS);
  ASSERT_EQ(c.status, SAMNA_OK) << c.message;
  // The same document read by the filter's own test host, which answers 0 to every break.
  Session session(file);
  session.open();
  session.read();
  EXPECT_EQ(c.output, "samna-events 1\n" + session.text() + "read 0\n");
}

TEST(EventsOutput, ExactLines) {
  const Converted c = convertBytes(documentOf(sample()), SAMNA_FORMAT_EVENTS);
  EXPECT_EQ(c.output,
            "samna-events 1\n"
            "section 0\n"
            "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"
            "indents 0 0 0\n"
            "tabs-begin\ntab 4 46 0 4320\ntabs-end\n"
            "margins 1440 9360\nindents 1440 0 1440\n"
            "attr 2 on\n"
            "text \"Ab \"\nchar 34\ntext \"quoted\"\nchar 34\ntext \" \"\nchar 92\ntext \" \"\n"
            "special 8 1\nspecial 1 1\n"
            "indents 1440 0 1440\nbreak 1\n"
            "attr 2 off\n"
            "text \"after\"\n"
            "break 1\n"
            "break 2\n"
            "read 0\n");
}

TEST(EventsOutput, OffsetsNameWhereTheFilterStoodInTheFile) {
  samna_convert_options options{};
  options.offsets = 1;
  const Converted c = convertBytes(documentOf(sample()), SAMNA_FORMAT_EVENTS, options);
  // The stream starts with the first data block, at byte 512 of the file.
  EXPECT_EQ(c.output.substr(0, 30), "samna-events 1\n@512 section 0\n");
  size_t lines = 0;
  for (size_t at = c.output.find('\n') + 1; at < c.output.size(); at = c.output.find('\n', at) + 1) {
    EXPECT_EQ(c.output[at], '@') << c.output.substr(at, 20);
    ++lines;
  }
  EXPECT_GT(lines, 20u);
}

TEST(DamagedDocument, ConvertsAsFarAsItReadsWithAWarning) {
  Records body;
  body.text("kept\x11");
  for (int i = 0; i < 20; ++i) body.pairs("a line in pairs, cut somewhere");
  writer::Records all;
  all.bodyStart().raw(body.bytes());
  Bytes file = writer::pack(all.bytes()).file;
  file.resize(512 + 300);  // inside the pairs of a line
  const Converted c = convertBytes(file, SAMNA_FORMAT_TEXT);
  EXPECT_EQ(c.status, SAMNA_OK) << c.message;
  EXPECT_EQ(c.output.substr(0, 5), "kept\n");
  EXPECT_NE(c.output.find("a line in pairs, cut somewhere a line in pairs"), std::string::npos);
  bool warned = false;
  for (const std::string &w : c.warnings) warned |= w.rfind("damage: the data ends inside a line of text", 0) == 0;
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace samna::test
