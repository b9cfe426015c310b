// SPDX-License-Identifier: BSD-2-Clause
// Document bytes to Unicode: a 256-entry table built once per charset. Where each byte goes comes
// from iconv (charset_iconv.cpp) or, in a build without iconv (SAMNA_CHARSET_TABLES, the web's),
// from the tables glibc's iconv gave at build time (charset_tables.cpp); the same rules then make
// the table from either.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace samna::convert {

inline constexpr const char *kDefaultCharset = "CP437";

// What a charset makes of each byte on its own: a code point, or one of these two.
inline constexpr uint32_t kByteUndefined = 0xFFFFFFFFu;   // no character: an invalid sequence
inline constexpr uint32_t kByteIncomplete = 0xFFFFFFFEu;  // the charset wants more bytes
using ByteMap = std::array<uint32_t, 256>;

struct Charset {
  std::string name;
  std::array<char32_t, 256> map{};
  // True where the byte has no character of its own here and became U+FFFD.
  std::array<bool, 256> replaced{};

  // Builds the table; nullopt with `error` set for an unknown or multi-byte charset. Through
  // iconv, or the built-in tables in a build without iconv.
  static std::optional<Charset> load(const std::string &name, std::string &error);
  // The same through iconv, and through the built-in tables.
  static std::optional<Charset> fromIconv(const std::string &name, std::string &error);
  static std::optional<Charset> fromTables(const std::string &name, std::string &error);
  // The table of what `bytes` says of each byte of the charset `name`.
  static std::optional<Charset> fromByteMap(const std::string &name, const ByteMap &bytes, std::string &error);
};

inline constexpr char32_t kReplacement = U'\uFFFD';

// The error of a name the charsets do not know.
std::string unknownCharset(const std::string &name);

}  // namespace samna::convert
