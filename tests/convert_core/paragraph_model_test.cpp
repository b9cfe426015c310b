// SPDX-License-Identifier: BSD-2-Clause
// Paragraphs as the C interface hands them out: runs with the attributes in force, specials as
// runs of their own, and the margins, indents and tab stops last received before the break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converting.h"

namespace samna::test {
namespace {

using writer::Records;
using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;

// Copies each paragraph the read hands to its callback into plain values, then compares them with
// what the written records should give. paragraphsOf packs the records into a temporary file,
// reads it with collect as the callback and returns the paragraphs in reading order. Positions are
// in twips, 144 to a column, so column 10 is 1440.
struct RunSeen {
  int kind;
  uint32_t attrs;
  std::string text;
  bool operator==(const RunSeen &) const = default;
};

// collect fills this by position, so the order of the fields must match its initializer: runs and
// tabs first, both empty, then the layout values and end.
struct ParagraphSeen {
  std::vector<RunSeen> runs;
  std::vector<std::pair<int, int32_t>> tabs;
  int32_t leftMargin, rightMargin, leftIndent, firstIndent, rightIndent;
  int end;
};

// Lets a failed comparison print the runs readably. GoogleTest finds it by argument-dependent
// lookup, so it has to stay in RunSeen's namespace.
std::ostream &operator<<(std::ostream &out, const RunSeen &r) {
  return out << "{" << r.kind << ", " << r.attrs << ", \"" << r.text << "\"}";
}

int collect(void *user, const samna_paragraph *p) {
  ParagraphSeen seen{{}, {}, p->left_margin, p->right_margin, p->left_indent, p->first_indent, p->right_indent, p->end};
  for (size_t i = 0; i < p->run_count; ++i) {
    // The text is taken by pointer and size, and copied so that it outlasts the callback.
    seen.runs.push_back({p->runs[i].kind, p->runs[i].attrs, std::string(p->runs[i].text, p->runs[i].size)});
  }
  for (size_t i = 0; i < p->tab_count; ++i) seen.tabs.emplace_back(p->tabs[i].kind, p->tabs[i].position);
  static_cast<std::vector<ParagraphSeen> *>(user)->push_back(seen);
  return 0;
}

std::vector<ParagraphSeen> paragraphsOf(const Records &body) {
  TempFile file(documentOf(body));
  ConverterPtr converter = makeConverter();
  std::vector<ParagraphSeen> seen;
  samna_input input{file.path().c_str(), -1, nullptr};
  samna_result *result = samna_read(converter.get(), &input, collect, &seen);
  EXPECT_EQ(samna_result_status(result), SAMNA_OK) << samna_result_message(result);
  // The result's own count must agree with the number of callbacks.
  EXPECT_EQ(samna_result_paragraphs(result), seen.size());
  samna_result_free(result);
  return seen;
}

TEST(ParagraphModel, RunsFollowTheAttributeSwitches) {
  writer::TextLine line;
  line.codes = writer::bytesOf("plain bold both\x11");
  // Each pair is an attribute byte and the number of codes it covers: 6 + 5 + 5 = 16, the 15
  // visible characters and the end code \x11. 0x40 reads back as bold and 0x60 as bold with
  // italic.
  line.runs = {{0x00, 6}, {0x40, 5}, {0x60, 5}};
  Records body;
  body.line(line);
  const auto p = paragraphsOf(body);
  ASSERT_EQ(p.size(), 1u);
  const std::vector<RunSeen> expected = {
      {SAMNA_RUN_TEXT, 0, "plain "},
      {SAMNA_RUN_TEXT, SAMNA_ATTR_BOLD, "bold "},
      {SAMNA_RUN_TEXT, SAMNA_ATTR_BOLD | SAMNA_ATTR_ITALIC, "both"},
  };
  EXPECT_EQ(p[0].runs, expected);
  EXPECT_EQ(p[0].end, SAMNA_END_BREAK);
}

TEST(ParagraphModel, EachSpecialIsARunOfItsOwnWithItsPlainText) {
  Records body;
  // The literal is split after each escape because b, c and d are hex digits and would otherwise
  // be read as part of it.
  body.text(
      "a\x1A"
      "b#c\xF9"
      "d\xC4");
  // The line before ends in the soft hyphen code, so "e" follows with no joining space.
  body.text("e\x11");
  const auto p = paragraphsOf(body);
  ASSERT_EQ(p.size(), 1u);
  const std::vector<RunSeen> expected = {
      {SAMNA_RUN_TEXT, 0, "a"}, {SAMNA_RUN_TAB, 0, "\t"},
      {SAMNA_RUN_TEXT, 0, "b"}, {SAMNA_RUN_PAGE_NUMBER, 0, "#"},
      {SAMNA_RUN_TEXT, 0, "c"}, {SAMNA_RUN_NO_BREAK_SPACE, 0, "\u00A0"},
      {SAMNA_RUN_TEXT, 0, "d"}, {SAMNA_RUN_SOFT_HYPHEN, 0, "\u00AD"},
      {SAMNA_RUN_TEXT, 0, "e"},
  };
  EXPECT_EQ(p[0].runs, expected);
}

TEST(ParagraphModel, LayoutIsWhatWasLastReceivedBeforeTheBreak) {
  Records body;
  // The last argument of text picks the ruler entry: 1 is columns 10 to 65 with two tab stops, 2
  // is columns 0 to 75 with none.
  body.ruler(RulerRecord::identity(
      {RulerEntry::margins(10, 65, {RulerPair{'T', 20}, RulerPair{'N', 40}}), RulerEntry::margins(0, 75)}));
  // Two leading indent codes on the first line, one on the line that ends the paragraph.
  body.text(
          "\xFA\xFA"
          "first line",
          0, 1)
      .text(
          "\xAF"
          "second line\x11",
          0, 1);
  body.text("flush\x11", 0, 2);
  const auto p = paragraphsOf(body);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].leftMargin, 1440);
  EXPECT_EQ(p[0].rightMargin, 9360);
  // Indents are absolute: the margin of 10 columns plus the indent codes.
  EXPECT_EQ(p[0].firstIndent, 12 * 144);
  EXPECT_EQ(p[0].leftIndent, 11 * 144);
  EXPECT_EQ(p[0].rightIndent, SAMNA_LINE_WIDTH_TWIPS - 9360);
  // Tab columns convert as margins do: 20 × 144 = 2880 and 40 × 144 = 5760.
  const std::vector<std::pair<int, int32_t>> tabs = {{SAMNA_TAB_LEFT, 2880}, {SAMNA_TAB_DECIMAL, 5760}};
  EXPECT_EQ(p[0].tabs, tabs);
  // Nothing of the first paragraph's margins, indents or tab stops may carry over.
  EXPECT_EQ(p[1].leftMargin, 0);
  EXPECT_EQ(p[1].leftIndent, 0);
  EXPECT_EQ(p[1].firstIndent, 0);
  EXPECT_EQ(p[1].rightIndent, 0);
  EXPECT_TRUE(p[1].tabs.empty());
}

TEST(ParagraphModel, TheLastParagraphEndsWithTheDocumentWithoutItsJoiningSpace) {
  Records body;
  // Lines without an end code are joined by a space. "at all" has no line after it, so its text
  // must end without one.
  body.text("done\x11").text("no break").text("at all");
  const auto p = paragraphsOf(body);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].end, SAMNA_END_DOCUMENT);
  ASSERT_EQ(p[1].runs.size(), 1u);
  EXPECT_EQ(p[1].runs[0].text, "no break at all");
}

TEST(ParagraphModel, ACallbackAskingToStopEndsTheRead) {
  Records body;
  body.text(
      "one\x11"
      "two\x11"
      "three\x11");
  TempFile file(documentOf(body));
  ConverterPtr converter = makeConverter();
  int count = 0;
  samna_input input{file.path().c_str(), -1, nullptr};
  // The callback counts its calls and returns 1 on the second, which asks the read to stop.
  samna_result *result = samna_read(
      converter.get(), &input,
      [](void *user, const samna_paragraph *) -> int { return ++*static_cast<int *>(user) == 2 ? 1 : 0; }, &count);
  EXPECT_EQ(samna_result_status(result), SAMNA_ERROR_STOPPED);
  // Still 2, so the third paragraph was not handed out after the request to stop.
  EXPECT_EQ(count, 2);
  samna_result_free(result);
}

}  // namespace
}  // namespace samna::test
