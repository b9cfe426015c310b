// SPDX-License-Identifier: BSD-2-Clause
#include "loading/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace samna::convert {
namespace {

// The glyphs a DOS code page shows for the bytes 0 to 31 and 127, where other charsets have
// control characters. Byte 0 shows nothing: a space.
constexpr std::array<char32_t, 32> kDosLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kDosGlyph127 = U'\u2302';

// The DOS code pages, by number: their names are CPnnn or IBMnnn.
constexpr std::array<int, 16> kDosCodePages = {437, 737, 775, 850, 852, 855, 857, 858,
                                               860, 861, 862, 863, 864, 865, 866, 869};

bool isDosCodePage(const std::string &name) {
  std::string n;
  for (char c : name) {
    if (c != '-' && c != '_') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string digits;
  if (n.rfind("CP", 0) == 0) digits = n.substr(2);
  else if (n.rfind("IBM", 0) == 0) digits = n.substr(3);
  if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::find(kDosCodePages.begin(), kDosCodePages.end(), std::stoi(digits)) != kDosCodePages.end();
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

enum class Outcome { kMapped, kUndefined, kIncomplete };

// Converts one byte; kIncomplete when the charset wants more bytes for a character.
Outcome convertByte(iconv_t cd, uint8_t byte, char32_t &out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  char *inPtr = in;
  size_t inLeft = 1;
  char32_t result[4];
  char *outPtr = reinterpret_cast<char *>(result);
  size_t outLeft = sizeof result;
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? Outcome::kIncomplete : Outcome::kUndefined;
  // A byte must stand for exactly one character.
  if (sizeof result - outLeft != sizeof(char32_t)) return Outcome::kUndefined;
  out = result[0];
  return Outcome::kMapped;
}

}  // namespace

std::optional<Charset> Charset::load(const std::string &name, std::string &error) {
  const iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = "unknown charset '" + name + "'";
    return std::nullopt;
  }
  Charset charset;
  charset.name = name;
  const bool dos = isDosCodePage(name);
  bool anyMapped = false;
  for (int b = 0; b < 256; ++b) {
    char32_t c = 0;
    const Outcome outcome = convertByte(cd, static_cast<uint8_t>(b), c);
    if (outcome == Outcome::kIncomplete) {
      iconv_close(cd);
      error = "charset '" + name + "' is not a single-byte charset";
      return std::nullopt;
    }
    if (outcome == Outcome::kMapped) anyMapped = true;
    if (outcome == Outcome::kMapped && dos && (b < 32 || b == 127) && isControl(c)) {
      c = b == 127 ? kDosGlyph127 : kDosLowGlyphs[b];
    }
    if (outcome != Outcome::kMapped || isControl(c) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = kReplacement;
      charset.replaced[b] = true;
    }
    charset.map[b] = c;
  }
  iconv_close(cd);
  if (!anyMapped) {
    error = "charset '" + name + "' maps no single byte";
    return std::nullopt;
  }
  return charset;
}

}  // namespace samna::convert
