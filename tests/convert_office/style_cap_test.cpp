// SPDX-License-Identifier: BSD-2-Clause
// The cap on the OpenDocument paragraph styles: up to it, one style per distinct layout; past
// it, a new layout takes the nearest kept style, one with the same tab stops where there is one.
#include <gtest/gtest.h>

#include "office_support.h"
#include "render/odt.h"

namespace samna::test {
namespace {

using convert::OdtStyles;
using convert::TabKind;

constexpr size_t kCap = OdtStyles::kMostParagraphStyles;
constexpr int32_t kStep = 144;

// The i-th of the layouts that fill the cap: a left indent of its own; the last one also has a
// tab stop.
Layout filling(size_t i) {
  Layout layout;
  layout.leftIndent = layout.firstIndent = static_cast<int32_t>(i) * kStep;
  if (i + 1 == kCap) layout.tabs = {{TabKind::kLeft, 1440}};
  return layout;
}

Layout indented(int32_t left, std::vector<convert::TabStop> tabs = {}) {
  Layout layout;
  layout.leftIndent = layout.firstIndent = left;
  layout.tabs = std::move(tabs);
  return layout;
}

class StyleCap : public testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < kCap; ++i) ASSERT_EQ(styles_.paragraphStyle(filling(i)), i + 1);
  }
  OdtStyles styles_;
};

TEST_F(StyleCap, PastTheCapANewLayoutTakesTheNearestIndents) {
  EXPECT_EQ(styles_.paragraphStyle(indented(10 * kStep + 1)), 11u);
  EXPECT_EQ(styles_.paragraphStyle(indented(10 * kStep + kStep / 2 + 1)), 12u);
  // A first line that differs counts too, but the nearest left indent still decides here.
  Layout hanging = indented(5 * kStep);
  hanging.firstIndent = 0;
  EXPECT_EQ(styles_.paragraphStyle(hanging), 6u);
  // Far past every kept indent: the last style without tab stops, not the one with them.
  EXPECT_EQ(styles_.paragraphStyle(indented(10 * static_cast<int32_t>(kCap) * kStep)), kCap - 1);
  // A layout already kept keeps its own style.
  EXPECT_EQ(styles_.paragraphStyle(filling(7)), 8u);
}

TEST_F(StyleCap, SameTabStopsWinOverNearerIndents) {
  EXPECT_EQ(styles_.paragraphStyle(indented(0, {{TabKind::kLeft, 1440}})), kCap);
  // The same stops in another order are the same stops.
  EXPECT_EQ(styles_.paragraphStyle(indented(0, {{TabKind::kLeft, 1440}, {TabKind::kLeft, 1440}})), kCap);
  // Stops no kept style has: the nearest indents among all.
  EXPECT_EQ(styles_.paragraphStyle(indented(3 * kStep, {{TabKind::kDecimal, 2880}})), 4u);
}

TEST(StyleCapInPackage, TheContentHoldsNoMoreParagraphStylesThanTheCap) {
  std::vector<Paragraph> paragraphs;
  for (size_t i = 0; i < kCap + 100; ++i)
    paragraphs.push_back(paragraph({text(U"x")}, indented(static_cast<int32_t>(i) * 20)));
  const std::string content = partOf(renderPackage(Office::kOdt, paragraphs), "content.xml");
  size_t styles = 0;
  for (size_t at = 0; (at = content.find("style:family=\"paragraph\"", at)) != std::string::npos; ++at) ++styles;
  EXPECT_EQ(styles, kCap);
  EXPECT_EQ(content.find("text:style-name=\"P" + std::to_string(kCap + 1) + "\""), std::string::npos);
  // The last paragraph, indented past every kept style, takes the last one.
  const std::string expected = "<text:p text:style-name=\"P" + std::to_string(kCap) + "\">x</text:p>";
  EXPECT_EQ(content.substr(content.rfind("<text:p "), expected.size()), expected);
}

}  // namespace
}  // namespace samna::test
