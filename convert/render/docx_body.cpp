// SPDX-License-Identifier: BSD-2-Clause
// The body of the WordprocessingML document. Each paragraph has its indents (the left one from
// the left edge of the text area, the first line against it, the right one from the line
// width's end) and its tab stops, which Word counts from the left edge too. A change of
// attributes starts a new run; a tab is w:tab, the soft hyphen w:softHyphen, the page-number
// special a PAGE field, the no-break space its character. A salvage gap is an empty bookmark
// between runs, samna_gap_1, samna_gap_2 and so on, its id its number.
#include <array>

#include "render/docx.h"
#include "render/office_page.h"
#include "render/office_tabs.h"
#include "render/xml_writer.h"

namespace samna::convert {
namespace {

struct AttrProperty {
  Attrs bit;
  std::string_view xml;
};
// In the order the run properties take.
constexpr std::array<AttrProperty, 5> kAttrProperties = {{
    {SAMNA_ATTR_BOLD, "<w:b/>"},
    {SAMNA_ATTR_ITALIC, "<w:i/>"},
    {SAMNA_ATTR_UNDERLINE, "<w:u w:val=\"single\"/>"},
    {SAMNA_ATTR_SUPERSCRIPT, "<w:vertAlign w:val=\"superscript\"/>"},
    {SAMNA_ATTR_SUBSCRIPT, "<w:vertAlign w:val=\"subscript\"/>"},
}};

constexpr std::string_view kTextOpen = "<w:t xml:space=\"preserve\">";
constexpr std::string_view kTextClose = "</w:t>";
constexpr std::string_view kFieldBegin =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
constexpr std::string_view kFieldEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
// How many characters of a long run are written between two looks at the spool, less one.
constexpr uint32_t kSpillMask = (1u << 12) - 1;

constexpr Attrs kRaisedOrLowered = SAMNA_ATTR_SUPERSCRIPT | SAMNA_ATTR_SUBSCRIPT;
constexpr std::string_view kRaisedScale = "<w:w w:val=\"172\"/>";
static_assert(kRaisedScalePercent == 172, "kRaisedScale says 172");

// A run both raised and lowered is shown raised: a run has one vertical alignment.
Attrs shownAttrs(Attrs attrs) {
  if ((attrs & SAMNA_ATTR_SUPERSCRIPT) != 0) attrs = static_cast<Attrs>(attrs & ~SAMNA_ATTR_SUBSCRIPT);
  return attrs;
}

void appendTwips(std::string &out, std::string_view name, int64_t twips) {
  out += name;
  out += "=\"";
  appendNumber(out, twips);
  out += '"';
}

std::string paragraphProperties(const Layout &layout) {
  std::string out = "<w:pPr>";
  if (!layout.tabs.empty()) {
    out += "<w:tabs>";
    for (const TabStop &t : orderedTabStops(layout.tabs)) {
      out += t.kind == TabKind::kDecimal ? "<w:tab w:val=\"decimal\"" : "<w:tab w:val=\"left\"";
      appendTwips(out, " w:pos", t.position);
      out += "/>";
    }
    out += "</w:tabs>";
  }
  out += "<w:ind";
  appendTwips(out, " w:left", layout.leftIndent);
  appendTwips(out, " w:right", layout.rightIndent());
  const int64_t first = int64_t{layout.firstIndent} - layout.leftIndent;
  if (first < 0) appendTwips(out, " w:hanging", -first);
  else appendTwips(out, " w:firstLine", first);
  out += "/></w:pPr>";
  return out;
}

}  // namespace

void DocxBody::paragraph(const Paragraph &p) {
  if (!open_) {
    xml_ += "<w:p>";
    properties(p.layout);
    open_ = true;
  }
  for (const Run &r : p.runs) {
    run(p, r);
    spool_.spill();
  }
  closeRun();
  if (p.end != End::kCapped) finish();
}

void DocxBody::finish() {
  if (!open_) return;
  closeRun();
  xml_ += "</w:p>\n";
  open_ = false;
}

void DocxBody::properties(const Layout &layout) {
  if (lastProperties_.empty() || !(layout == lastLayout_)) {
    lastProperties_ = paragraphProperties(layout);
    lastLayout_ = layout;
  }
  xml_ += lastProperties_;
}

void DocxBody::run(const Paragraph &p, const Run &r) {
  switch (r.special) {
    case Special::kTab:
      openRun(r.attrs);
      xml_ += "<w:tab/>";
      return;
    case Special::kSoftHyphen:
      openRun(r.attrs);
      xml_ += "<w:softHyphen/>";
      return;
    case Special::kPageNumber: pageNumber(p, r); return;
    case Special::kGap: gap(); return;
    default: openRun(r.attrs); characters(p, r);
  }
}

void DocxBody::characters(const Paragraph &p, const Run &r) {
  xml_ += kTextOpen;
  for (uint32_t i = r.begin; i < r.end; ++i) {
    if (((i - r.begin) & kSpillMask) == 0) spool_.spill();
    appendXmlChar(xml_, p.text[i]);
  }
  xml_ += kTextClose;
}

void DocxBody::gap() {
  closeRun();
  gaps_ = saturatingAdd(gaps_, uint64_t{1});
  xml_ += "<w:bookmarkStart w:id=\"";
  appendUnsigned(xml_, gaps_);
  xml_ += "\" w:name=\"samna_gap_";
  appendUnsigned(xml_, gaps_);
  xml_ += "\"/><w:bookmarkEnd w:id=\"";
  appendUnsigned(xml_, gaps_);
  xml_ += "\"/>";
}

// The field's result is the special's plain text; a reader shows the page's number in its place.
void DocxBody::pageNumber(const Paragraph &p, const Run &r) {
  closeRun();
  xml_ += kFieldBegin;
  openRun(r.attrs);
  characters(p, r);
  closeRun();
  xml_ += kFieldEnd;
}

void DocxBody::openRun(Attrs attrs) {
  if (inRun_ && attrs == runAttrs_) return;
  closeRun();
  xml_ += "<w:r>";
  const Attrs shown = shownAttrs(attrs);
  if (shown != 0) {
    xml_ += "<w:rPr>";
    for (const AttrProperty &a : kAttrProperties) {
      // A raised or lowered character is widened back to a column (w:w comes before w:u).
      if (a.bit == SAMNA_ATTR_UNDERLINE && (shown & kRaisedOrLowered) != 0) xml_ += kRaisedScale;
      if ((shown & a.bit) != 0) xml_ += a.xml;
    }
    xml_ += "</w:rPr>";
  }
  inRun_ = true;
  runAttrs_ = attrs;
}

void DocxBody::closeRun() {
  if (!inRun_) return;
  xml_ += "</w:r>";
  inRun_ = false;
}

}  // namespace samna::convert
