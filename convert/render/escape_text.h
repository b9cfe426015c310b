// SPDX-License-Identifier: BSD-2-Clause
// What every markup renderer does to a character before its format sees it, and the tables in
// which a format keeps its escapes for the ASCII characters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "render/sink.h"

namespace samna::convert {

// A format's text for each ASCII character; an empty entry stands for the character itself.
using AsciiEscapes = std::array<std::string_view, 128>;

// Returned by cleanChar for a character that no output may contain.
inline constexpr char32_t kDropped = 0xFFFFFFFF;

// C0 and C1 controls and DEL are dropped (kDropped); a surrogate, a noncharacter or a value past
// U+10FFFF becomes U+FFFD; every other character stands for itself.
char32_t cleanOtherChar(char32_t c);
inline char32_t cleanChar(char32_t c) {
  // Printable ASCII, nearly every character of a document, stands for itself.
  if (c >= 0x20 && c < 0x7F) return c;
  return cleanOtherChar(c);
}

// The characters of a UTF-8 string through cleanChar: an ill-formed sequence becomes U+FFFD,
// dropped characters are skipped.
template <typename Visit>
void forEachChar(std::string_view utf8, Visit visit);

// Puts `c` (cleaned, not dropped) through `escapes` when it is ASCII, else as UTF-8.
inline void putEscapedUtf8(Sink &sink, const AsciiEscapes &escapes, char32_t c) {
  if (c < 0x80) {
    const std::string_view e = escapes[c];
    if (e.empty()) sink.put(static_cast<char>(c));
    else sink.put(e);
  } else {
    sink.putUtf8(c);
  }
}

// Decodes one character at `at`, moving past it; an ill-formed sequence yields U+FFFD and moves
// past its first byte.
char32_t decodeUtf8(std::string_view utf8, size_t &at);

template <typename Visit>
void forEachChar(std::string_view utf8, Visit visit) {
  size_t at = 0;
  while (at < utf8.size()) {
    const char32_t c = cleanChar(decodeUtf8(utf8, at));
    if (c != kDropped) visit(c);
  }
}

}  // namespace samna::convert
