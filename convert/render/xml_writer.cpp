// SPDX-License-Identifier: BSD-2-Clause
#include "render/xml_writer.h"

#include <array>
#include <charconv>

#include "render/utf8.h"

namespace samna::convert {
namespace {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr int64_t kTwipsPerPoint = 20;
constexpr int64_t kHundredthsPerTwip = 100 / kTwipsPerPoint;

// What each ASCII character becomes: itself (null), an entity, or nothing (a control).
constexpr std::array<const char *, 128> kAsciiEscapes = [] {
  std::array<const char *, 128> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = "";
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  table['"'] = "&quot;";
  table[0x7F] = "";
  return table;
}();

// Outside ASCII: the C1 controls, the surrogates and the two non-characters XML excludes.
bool droppedAboveAscii(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
}

// Decodes one UTF-8 sequence at the start of `s`; sets `length` to the bytes it took (at least
// one) and returns U+FFFD for a sequence that is malformed, overlong, a surrogate or out of range.
char32_t decodeUtf8(std::string_view s, size_t &length) {
  const auto lead = static_cast<uint8_t>(s[0]);
  length = 1;
  if (lead < 0x80) return lead;
  const size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (need == 0 || lead > 0xF4 || s.size() <= need) return kReplacement;
  char32_t c = lead & (0x3F >> need);
  for (size_t i = 1; i <= need; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (b & 0x3F);
  }
  constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  length = need + 1;
  return c;
}

}  // namespace

void appendXmlChar(std::string &out, char32_t c) {
  if (c < 0x80) {
    const char *escape = kAsciiEscapes[c];
    if (escape == nullptr) out += static_cast<char>(c);
    else out += escape;
  } else if (!droppedAboveAscii(c)) {
    char bytes[4];
    out.append(bytes, encodeUtf8(bytes, c));
  }
}

void appendXmlText(std::string &out, std::string_view utf8) {
  while (!utf8.empty()) {
    size_t length = 0;
    appendXmlChar(out, decodeUtf8(utf8, length));
    utf8.remove_prefix(length);
  }
}

void appendNumber(std::string &out, int64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<size_t>(r.ptr - digits));
}

void appendUnsigned(std::string &out, uint64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<size_t>(r.ptr - digits));
}

void appendPoints(std::string &out, int64_t twips) {
  if (twips < 0) out += '-';
  const uint64_t magnitude = twips < 0 ? 0 - static_cast<uint64_t>(twips) : static_cast<uint64_t>(twips);
  appendNumber(out, static_cast<int64_t>(magnitude / kTwipsPerPoint));
  const auto hundredths = static_cast<int64_t>(magnitude % kTwipsPerPoint) * kHundredthsPerTwip;
  if (hundredths != 0) {
    out += '.';
    out += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) out += static_cast<char>('0' + hundredths % 10);
  }
  out += "pt";
}

}  // namespace samna::convert
