// SPDX-License-Identifier: BSD-2-Clause
// Writing a Unicode scalar value as UTF-8: the one encoder of the converter.
#pragma once

namespace samna::convert {

// Writes `c` as UTF-8 at `out` (1 to 4 bytes) and gives the end. `c` must be a scalar value: no
// surrogate, nothing past U+10FFFF.
inline char *encodeUtf8(char *out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
    return out;
  }
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
  } else {
    if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

}  // namespace samna::convert
