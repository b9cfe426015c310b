// SPDX-License-Identifier: BSD-2-Clause
// No output holds a control character but the line ends and tabs the format itself writes,
// whatever the paragraph's text holds.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace samna::test {
namespace {

// Every C0 and C1 control and DEL in a text run, among letters and under attributes.
Paragraph allControls() {
  std::u32string controls;
  for (char32_t c = 0; c < 0x20; ++c) controls.push_back(c);
  for (char32_t c = 0x7F; c <= 0x9F; ++c) controls.push_back(c);
  return Para().text(U"a").text(controls, kBold).text(U"b" + controls).tab().text(controls + U"c", kUnderline);
}

// The first forbidden character of the output (as UTF-8), or -1.
int64_t firstControl(const std::string &out, bool tabsAllowed) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    const bool c1 = b == 0xC2 && i + 1 < out.size() && static_cast<uint8_t>(out[i + 1]) >= 0x80 &&
                    static_cast<uint8_t>(out[i + 1]) <= 0x9F;
    if ((b < 0x20 && b != '\n' && !(tabsAllowed && b == '\t')) || b == 0x7F || c1) return static_cast<int64_t>(i);
  }
  return -1;
}

TEST(NoControlCharacters, InAnyMarkupFormat) {
  std::vector<std::vector<Paragraph>> documents = {{allControls()}};
  for (const Fixture &f : fixtures()) documents.push_back(f.paragraphs);
  const struct {
    Format format;
    bool tabs;
  } formats[] = {{Format::kMarkdown, true}, {Format::kHtml, true}, {Format::kRtf, false}};
  for (const auto &f : formats) {
    for (const auto &document : documents) {
      const std::string out = render(f.format, document, {"title\x01\x7f", "CP437"});
      EXPECT_EQ(firstControl(out, f.tabs), -1) << out;
    }
  }
}

TEST(NoControlCharacters, DroppedFromTheText) {
  EXPECT_EQ(renderBody(Format::kMarkdown, {allControls()}), "ab\t<u>c</u>\n");
  EXPECT_EQ(renderBody(Format::kHtml, {allControls()}),
            "<p>a<b></b>b<span class=\"tab\" style=\"width:21.6pt\">\t</span><u>c</u></p>\n");
  EXPECT_EQ(renderBody(Format::kRtf, {allControls()}), "\\pard\\li0\\ri0\\fi0 a\\b \\b0 b\\tab \\ul c\\ulnone \\par\n");
}

}  // namespace
}  // namespace samna::test
