// SPDX-License-Identifier: BSD-2-Clause
// Whole documents to plain text: paragraphs, joined lines, text after the last break.
#include <gtest/gtest.h>

#include "converting.h"

namespace samna::test {
namespace {

using writer::Records;

// Wraps the records in a document and converts it to plain text. The status check is non-fatal, so
// a failed conversion reports its message and the caller still compares whatever output there is.
std::string textOf(const Records &body, samna_convert_options options = {}) {
  const Converted c = convertBytes(documentOf(body), SAMNA_FORMAT_TEXT, options);
  EXPECT_EQ(c.status, SAMNA_OK) << c.message;
  return c.output;
}

TEST(TextOutput, OneLinePerParagraphWithLinesJoinedByASpace) {
  Records body;
  body.text("Dear Ann,\x11").text("the first line").text("and the second.\x11");
  EXPECT_EQ(textOf(body), "Dear Ann,\nthe first line and the second.\n");
}

// One line record holds two breaks here, so the text after each break starts a paragraph of its
// own, and "Three" is kept without a break to close it.
TEST(TextOutput, TextAfterAParagraphBreakOnTheSameLineIsKept) {
  Records body;
  body.text("One.\x11Two.\x11Three");
  EXPECT_EQ(textOf(body), "One.\nTwo.\nThree\n");
}

TEST(TextOutput, ADocumentWithoutAFinalBreakKeepsItsLastParagraph) {
  Records body;
  body.pairs("first\x11").pairs("last words");
  EXPECT_EQ(textOf(body), "first\nlast words\n");
}

// A line may fill the width exactly: "jumps over" is 10 characters and stays whole, while "the
// lazy dog" would be 12, so "dog" moves down.
TEST(TextOutput, WrapsAtTheWidth) {
  Records body;
  body.text("the quick brown fox jumps over the lazy dog\x11");
  samna_convert_options options{};
  options.width = 10;
  EXPECT_EQ(textOf(body, options), "the quick\nbrown fox\njumps over\nthe lazy\ndog\n");
}

}  // namespace
}  // namespace samna::test
