// SPDX-License-Identifier: BSD-2-Clause
// Pieces of XML appended to a growing part: character data escaped by table, lengths in the
// units the office formats read. A body is appended to a spool's buffer, which goes to a
// temporary file as it fills; the small parts are built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace samna::convert {

// Appends a Unicode scalar value as UTF-8, escaped for character data and for attribute values
// in double quotes. Characters XML cannot hold, and the C0 and C1 controls (a tab included: the
// renderers write tabs as elements), are dropped.
void appendXmlChar(std::string &out, char32_t c);

// Appends UTF-8 text escaped as above; a byte sequence that is not UTF-8 becomes U+FFFD.
void appendXmlText(std::string &out, std::string_view utf8);

void appendNumber(std::string &out, int64_t n);
void appendUnsigned(std::string &out, uint64_t n);

// A length in twips as points, exact to the hundredth: 4320 -> "216pt", -30 -> "-1.5pt".
void appendPoints(std::string &out, int64_t twips);

}  // namespace samna::convert
