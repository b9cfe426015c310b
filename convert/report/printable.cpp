// SPDX-License-Identifier: BSD-2-Clause
#include "report/printable.h"

#include <cstdint>

namespace samna::convert {
namespace {

// The length of the well-formed UTF-8 sequence at `s`, 0 when there is none, and its value.
size_t sequence(std::string_view s, char32_t &value) {
  // `s` must not be empty. `value` means something only when the result is not 0.
  const auto b0 = static_cast<uint8_t>(s[0]);
  if (b0 < 0x80) {
    value = b0;
    return 1;
  }
  size_t n = 0;
  char32_t min = 0;
  // `min` is the smallest value that needs n bytes. It rejects overlong forms the lead byte lets
  // through: E0 80 80 decodes to 0, below 0x800.
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, min = 0x80, value = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, min = 0x800, value = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, min = 0x10000, value = b0 & 0x07;
  else return 0;
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    value = value << 6 | (b & 0x3F);
  }
  // Surrogates are refused as well: ED A0 80 decodes to 0xD800.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Always three digits, so a digit that follows in the name cannot be read as part of the escape:
// 0x1B gives \033.
void octal(std::string &out, uint8_t byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// \a \b \t \n \v \f \r for the codes 7 to 13.
constexpr char kLetters[] = "abtnvfr";

}  // namespace

std::string printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t c = 0;
    const size_t n = sequence(bytes, c);
    // Only one byte is dropped, so a valid character right after a bad byte is still recognised.
    if (n == 0) {
      octal(out, static_cast<uint8_t>(bytes[0]));
      bytes.remove_prefix(1);
      continue;
    }
    if (c == U'\\') {
      out += "\\\\";
    } else if (c >= 7 && c <= 13) {
      out += '\\';
      // A newline is 10, and kLetters[3] is 'n'.
      out += kLetters[c - 7];
    } else if (isControl(c)) {
      // Escaped byte by byte, not by code point: U+0085 is C2 85 and becomes \302\205.
      for (size_t i = 0; i < n; ++i) octal(out, static_cast<uint8_t>(bytes[i]));
    } else {
      out.append(bytes.substr(0, n));
    }
    bytes.remove_prefix(n);
  }
  return out;
}

}  // namespace samna::convert
