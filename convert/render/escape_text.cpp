// SPDX-License-Identifier: BSD-2-Clause
#include "render/escape_text.h"

namespace samna::convert {
namespace {

constexpr char32_t kReplacementChar = U'\uFFFD';

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isNonCharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The length of a sequence from its lead byte; 0 for a byte that cannot lead one.
size_t sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The smallest value a sequence of each length may encode: shorter forms are ill-formed.
constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

char32_t cleanOtherChar(char32_t c) {
  if (isControl(c)) return kDropped;
  if (c > 0x10FFFF || isSurrogate(c) || isNonCharacter(c)) return kReplacementChar;
  return c;
}

char32_t decodeUtf8(std::string_view utf8, size_t &at) {
  const auto lead = static_cast<uint8_t>(utf8[at]);
  const size_t length = sequenceLength(lead);
  if (length == 0 || at + length > utf8.size()) {
    ++at;
    return length == 1 ? lead : kReplacementChar;
  }
  char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(utf8[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacementChar;
    }
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < kSmallest[length] || c > 0x10FFFF) {
    ++at;
    return kReplacementChar;
  }
  at += length;
  return c;
}

}  // namespace samna::convert
