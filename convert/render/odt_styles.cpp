// SPDX-License-Identifier: BSD-2-Clause
// Automatic styles of the OpenDocument text: paragraph styles carry the indents and tab stops,
// text styles the attributes. A style is written once and named by the order it was first used;
// past the cap on paragraph styles, a layout takes the nearest kept style (odt.h).
#include <cassert>
#include <cstdlib>

#include "render/odt.h"
#include "render/office_page.h"
#include "render/office_tabs.h"
#include "render/xml_writer.h"

namespace samna::convert {
namespace {

// The properties each attribute bit adds to a text style, in the order of the bits.
struct AttrProperties {
  Attrs bit;
  std::string_view xml;
};
constexpr std::array<AttrProperties, 5> kAttrProperties = {{
    {SAMNA_ATTR_BOLD, " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\""},
    {SAMNA_ATTR_ITALIC,
     " fo:font-style=\"italic\" style:font-style-asian=\"italic\" style:font-style-complex=\"italic\""},
    {SAMNA_ATTR_UNDERLINE,
     " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
     "style:text-underline-color=\"font-color\""},
    {SAMNA_ATTR_SUPERSCRIPT, " style:text-position=\"super 58%\" style:text-scale=\"172%\""},
    {SAMNA_ATTR_SUBSCRIPT, " style:text-position=\"sub 58%\" style:text-scale=\"172%\""},
}};

static_assert(kRaisedPercent == 58 && kRaisedScalePercent == 172, "the properties above say 58% and 172%");

// A run both raised and lowered is shown raised: a text position has one value.
Attrs shownAttrs(Attrs attrs) {
  if ((attrs & SAMNA_ATTR_SUPERSCRIPT) != 0) attrs = static_cast<Attrs>(attrs & ~SAMNA_ATTR_SUBSCRIPT);
  return attrs;
}

void appendTabStops(std::string &out, const std::vector<TabStop> &tabs) {
  if (tabs.empty()) return;
  out += "<style:tab-stops>";
  for (const TabStop &t : tabs) {
    out += "<style:tab-stop style:position=\"";
    appendPoints(out, t.position);
    out += t.kind == TabKind::kDecimal ? "\" style:type=\"char\" style:char=\".\"/>" : "\"/>";
  }
  out += "</style:tab-stops>";
}

// The paragraph-properties element of a layout: margins from the left edge of the text area
// (the left indent includes the left margin), the first line against the left indent, and tab
// stops from the left edge too, as settings.xml declares.
std::string paragraphProperties(const Layout &layout) {
  std::string out = "<style:paragraph-properties fo:margin-left=\"";
  appendPoints(out, layout.leftIndent);
  out += "\" fo:margin-right=\"";
  appendPoints(out, layout.rightIndent());
  out += "\" fo:text-indent=\"";
  appendPoints(out, int64_t{layout.firstIndent} - layout.leftIndent);
  if (layout.tabs.empty()) {
    out += "\"/>";
    return out;
  }
  out += "\">";
  appendTabStops(out, orderedTabStops(layout.tabs));
  out += "</style:paragraph-properties>";
  return out;
}

}  // namespace

uint32_t OdtStyles::paragraphStyle(const Layout &layout) {
  if (lastNumber_ != 0 && layout == lastLayout_) return lastNumber_;
  std::string properties = paragraphProperties(layout);
  const auto found = paragraphNumbers_.find(properties);
  uint32_t number = 0;
  if (found != paragraphNumbers_.end()) {
    number = found->second;
  } else if (paragraphOrder_.size() < kMostParagraphStyles) {
    number = static_cast<uint32_t>(paragraphOrder_.size() + 1);
    const auto added = paragraphNumbers_.emplace(std::move(properties), number).first;
    paragraphOrder_.push_back(&added->first);
    kept_.push_back(keptOf(layout));
  } else {
    const auto known = nearest_.find(properties);
    if (known != nearest_.end()) {
      number = known->second;
    } else {
      number = nearestStyle(keptOf(layout));
      if (nearest_.size() >= kMostRemembered) nearest_.clear();
      nearest_.emplace(std::move(properties), number);
    }
  }
  lastLayout_ = layout;
  lastNumber_ = number;
  return number;
}

OdtStyles::Kept OdtStyles::keptOf(const Layout &layout) {
  return {orderedTabStops(layout.tabs), layout.leftIndent, layout.rightIndent(),
          int64_t{layout.firstIndent} - layout.leftIndent};
}

uint32_t OdtStyles::nearestStyle(const Kept &wanted) const {
  const auto distance = [&](const Kept &k) {
    return std::abs(k.left - wanted.left) + std::abs(k.right - wanted.right) + std::abs(k.first - wanted.first);
  };
  bool sameTabs = false;
  for (const Kept &k : kept_) sameTabs = sameTabs || k.tabs == wanted.tabs;
  size_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < kept_.size(); ++i) {
    if (sameTabs && kept_[i].tabs != wanted.tabs) continue;
    const int64_t d = distance(kept_[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint32_t>(best + 1);
}

uint32_t OdtStyles::textStyle(Attrs attrs) {
  const Attrs shown = static_cast<Attrs>(shownAttrs(attrs) % kAttrSets);
  assert(shown != 0);
  uint32_t &number = textNumbers_[shown];
  if (number == 0) {
    textOrder_.push_back(shown);
    number = static_cast<uint32_t>(textOrder_.size());
  }
  return number;
}

void OdtStyles::write(std::string &out) const {
  out += "<office:automatic-styles>";
  writeStyles(out);
  out += "</office:automatic-styles>";
}

void OdtStyles::writeStyles(std::string &out) const {
  for (size_t i = 0; i < paragraphOrder_.size(); ++i) {
    out += "<style:style style:name=\"P";
    appendNumber(out, static_cast<int64_t>(i + 1));
    out += "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">";
    out += *paragraphOrder_[i];
    out += "</style:style>";
  }
  for (size_t i = 0; i < textOrder_.size(); ++i) {
    out += "<style:style style:name=\"T";
    appendNumber(out, static_cast<int64_t>(i + 1));
    out += "\" style:family=\"text\"><style:text-properties";
    for (const AttrProperties &a : kAttrProperties) {
      if ((textOrder_[i] & a.bit) != 0) out += a.xml;
    }
    out += "/></style:style>";
  }
}

}  // namespace samna::convert
