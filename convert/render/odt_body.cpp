// SPDX-License-Identifier: BSD-2-Clause
// The body of the OpenDocument text. Attribute changes become text:span elements with automatic
// text styles. Spaces that XML readers of ODF would fold (more than one, or one at the start or
// the end of a paragraph or beside an element) become text:s; a tab is text:tab, the page-number
// special a text:page-number field; the no-break space and the soft hyphen are their characters;
// a salvage gap is an empty bookmark, samna-gap-1, samna-gap-2 and so on.
#include "render/odt.h"
#include "render/xml_writer.h"

namespace samna::convert {
namespace {

// How many characters of a long run are written between two looks at the spool, less one.
constexpr uint32_t kSpillMask = (1u << 12) - 1;

}  // namespace

void OdtBody::paragraph(const Paragraph &p) {
  if (!open_) {
    xml_ += "<text:p text:style-name=\"P";
    appendNumber(xml_, styles_.paragraphStyle(p.layout));
    xml_ += "\">";
    open_ = true;
    afterCharacter_ = false;
  }
  for (const Run &r : p.runs) {
    run(p, r);
    spool_.spill();
  }
  switchAttrs(0);
  if (p.end != End::kCapped) finish();
}

void OdtBody::finish() {
  if (!open_) return;
  switchAttrs(0);
  xml_ += "</text:p>\n";
  open_ = false;
}

void OdtBody::run(const Paragraph &p, const Run &r) {
  if (r.special == Special::kGap) return gap();
  switchAttrs(r.attrs);
  switch (r.special) {
    case Special::kTab:
      xml_ += "<text:tab/>";
      afterCharacter_ = false;
      return;
    case Special::kPageNumber:
      xml_ += "<text:page-number text:select-page=\"current\">";
      for (uint32_t i = r.begin; i < r.end; ++i) appendXmlChar(xml_, p.text[i]);
      xml_ += "</text:page-number>";
      afterCharacter_ = false;
      return;
    default: text(p, r.begin, r.end);
  }
}

// A bookmark holds no text; a space after it is written as text:s, as after any element.
void OdtBody::gap() {
  gaps_ = saturatingAdd(gaps_, uint64_t{1});
  xml_ += "<text:bookmark text:name=\"samna-gap-";
  appendUnsigned(xml_, gaps_);
  xml_ += "\"/>";
  afterCharacter_ = false;
}

void OdtBody::text(const Paragraph &p, uint32_t begin, uint32_t end) {
  uint32_t i = begin;
  while (i < end) {
    if (((i - begin) & kSpillMask) == 0) spool_.spill();
    if (p.text[i] != U' ') {
      appendXmlChar(xml_, p.text[i++]);
      afterCharacter_ = true;
      continue;
    }
    uint32_t count = 0;
    while (i < end && p.text[i] == U' ') {
      ++count;
      ++i;
    }
    // One space stays as it is between two characters of the paragraph's text.
    const bool beforeCharacter = i < p.text.size() && p.text[i] != U' ' && p.text[i] != U'\t';
    spaces(count, afterCharacter_ && beforeCharacter);
  }
}

void OdtBody::spaces(uint32_t count, bool plainAllowed) {
  if (count == 1 && plainAllowed) {
    xml_ += ' ';
    afterCharacter_ = false;
    return;
  }
  if (count == 1) {
    xml_ += "<text:s/>";
  } else {
    xml_ += "<text:s text:c=\"";
    appendNumber(xml_, count);
    xml_ += "\"/>";
  }
  afterCharacter_ = false;
}

void OdtBody::switchAttrs(Attrs attrs) {
  if (attrs == attrs_) return;
  if (attrs_ != 0) xml_ += "</text:span>";
  if (attrs != 0) {
    xml_ += "<text:span text:style-name=\"T";
    appendNumber(xml_, styles_.textStyle(attrs));
    xml_ += "\">";
  }
  attrs_ = attrs;
}

}  // namespace samna::convert
