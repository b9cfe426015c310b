// SPDX-License-Identifier: BSD-2-Clause
#include "model/meaning.h"

#include <array>

#include "samna/samna.h"

namespace samna::convert {
namespace {

// Bold, italic and underline are the attributes a reader of such documents meets most; the two
// the filter reports last are the raised and lowered positions.
constexpr std::array<AttributeMeaning, 5> kAttributes = {{
    {SO_ATTR_2, SAMNA_ATTR_BOLD, "bold"},
    {SO_ATTR_4, SAMNA_ATTR_ITALIC, "italic"},
    {SO_ATTR_5, SAMNA_ATTR_UNDERLINE, "underline"},
    {SO_ATTR_10, SAMNA_ATTR_SUPERSCRIPT, "superscript"},
    {SO_ATTR_11, SAMNA_ATTR_SUBSCRIPT, "subscript"},
}};

// The document's "#" becomes a page-number field, the column-advancing code 26 a tab, code 249
// a space that does not break, and code 196 (which joins its line to the next) a soft hyphen.
constexpr std::array<SpecialMeaning, 4> kSpecials = {{
    {8, 1, Special::kPageNumber, U'#', "page number"},
    {1, 1, Special::kTab, U'\t', "tab"},
    {6, 1, Special::kNoBreakSpace, U'\u00A0', "no-break space"},
    {196, 6, Special::kSoftHyphen, U'\u00AD', "soft hyphen"},
}};

constexpr SpecialMeaning kNoSpecial = {0, 0, Special::kNone, 0, "text"};

}  // namespace

std::span<const AttributeMeaning> attributeMeanings() { return kAttributes; }
std::span<const SpecialMeaning> specialMeanings() { return kSpecials; }

Attrs attributeBit(int32_t code) {
  for (const AttributeMeaning &m : kAttributes) {
    if (m.code == code) return m.bit;
  }
  return 0;
}

const SpecialMeaning *specialMeaning(int32_t a, int32_t b) {
  for (const SpecialMeaning &m : kSpecials) {
    if (m.a == a && m.b == b) return &m;
  }
  return nullptr;
}

const SpecialMeaning &meaningOf(Special special) {
  for (const SpecialMeaning &m : kSpecials) {
    if (m.special == special) return m;
  }
  return kNoSpecial;
}

TabKind tabKind(uint16_t type) { return type == SO_TAB_ALIGNED ? TabKind::kDecimal : TabKind::kLeft; }

const char *attributeName(Attrs bit) {
  for (const AttributeMeaning &m : kAttributes) {
    if (m.bit == bit) return m.name;
  }
  return "?";
}

}  // namespace samna::convert
