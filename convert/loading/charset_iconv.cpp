// SPDX-License-Identifier: BSD-2-Clause
// What a charset makes of each byte, asked of iconv one byte at a time.
#include <iconv.h>

#include <cerrno>

#include "loading/charset.h"

namespace samna::convert {
namespace {

// Converts one byte from the initial state: its code point, kByteIncomplete when the charset
// wants more bytes for a character, kByteUndefined when it has none.
uint32_t convertByte(iconv_t cd, uint8_t byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  char *inPtr = in;
  size_t inLeft = 1;
  char32_t result[4];
  char *outPtr = reinterpret_cast<char *>(result);
  size_t outLeft = sizeof result;
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? kByteIncomplete : kByteUndefined;
  // A byte must stand for exactly one character.
  if (sizeof result - outLeft != sizeof(char32_t)) return kByteUndefined;
  return static_cast<uint32_t>(result[0]);
}

}  // namespace

std::optional<Charset> Charset::fromIconv(const std::string &name, std::string &error) {
  const iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = unknownCharset(name);
    return std::nullopt;
  }
  ByteMap bytes{};
  for (int b = 0; b < 256; ++b) {
    bytes[b] = convertByte(cd, static_cast<uint8_t>(b));
    // The first byte that wants more already makes it no single-byte charset.
    if (bytes[b] == kByteIncomplete) break;
  }
  iconv_close(cd);
  return fromByteMap(name, bytes, error);
}

}  // namespace samna::convert
