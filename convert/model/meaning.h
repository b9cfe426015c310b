// SPDX-License-Identifier: BSD-2-Clause
// What the converter makes of the filter's attribute codes, special pairs and tab kinds: the one
// table every renderer reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/paragraph.h"

namespace samna::convert {

struct AttributeMeaning {
  int32_t code;      // the SoAttr code
  Attrs bit;         // SAMNA_ATTR_*
  const char *name;  // as the README and info name it
};

struct SpecialMeaning {
  int32_t a, b;  // the SoSpecial pair
  Special special;
  char32_t plain;  // its rendering as plain text
  const char *name;
};

std::span<const AttributeMeaning> attributeMeanings();
std::span<const SpecialMeaning> specialMeanings();

// The attribute bit of an SoAttr code; 0 for a code the table does not know.
Attrs attributeBit(int32_t code);
// The meaning of an SoSpecial pair; null for a pair the table does not know.
const SpecialMeaning *specialMeaning(int32_t a, int32_t b);
const SpecialMeaning &meaningOf(Special special);
// The kind of an SoTabStop type: 4 (aligned on a character) is a decimal stop, else left.
TabKind tabKind(uint16_t type);
// The attribute's name ("bold", ...) for a bit.
const char *attributeName(Attrs bit);

}  // namespace samna::convert
