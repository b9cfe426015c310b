// SPDX-License-Identifier: BSD-2-Clause
// From what a charset makes of each byte to the table a document is read with: the glyphs of the
// DOS code pages for their control bytes, U+FFFD for what has no printable character.
#include "loading/charset.h"

#include <algorithm>
#include <cctype>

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
  if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::find(kDosCodePages.begin(), kDosCodePages.end(), std::stoi(digits)) != kDosCodePages.end();
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string unknownCharset(const std::string &name) { return "unknown charset '" + name + "'"; }

std::optional<Charset> Charset::load(const std::string &name, std::string &error) {
#ifdef SAMNA_CHARSET_TABLES
  return fromTables(name, error);
#else
  return fromIconv(name, error);
#endif
}

std::optional<Charset> Charset::fromByteMap(const std::string &name, const ByteMap &bytes, std::string &error) {
  if (std::find(bytes.begin(), bytes.end(), kByteIncomplete) != bytes.end()) {
    error = "charset '" + name + "' is not a single-byte charset";
    return std::nullopt;
  }
  Charset charset;
  charset.name = name;
  const bool dos = isDosCodePage(name);
  bool anyMapped = false;
  for (int b = 0; b < 256; ++b) {
    const bool mapped = bytes[b] != kByteUndefined;
    char32_t c = mapped ? static_cast<char32_t>(bytes[b]) : 0;
    if (mapped) anyMapped = true;
    if (mapped && dos && (b < 32 || b == 127) && isControl(c)) {
      c = b == 127 ? kDosGlyph127 : kDosLowGlyphs[b];
    }
    if (!mapped || isControl(c) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = kReplacement;
      charset.replaced[b] = true;
    }
    charset.map[b] = c;
  }
  if (!anyMapped) {
    error = "charset '" + name + "' maps no single byte";
    return std::nullopt;
  }
  return charset;
}

}  // namespace samna::convert
