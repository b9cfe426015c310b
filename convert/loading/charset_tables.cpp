// SPDX-License-Identifier: BSD-2-Clause
// Charsets without iconv: the names glibc's iconv accepts, looked up as glibc looks them up, and
// what it makes of each byte, from the tables web/tools/charset_tables.py wrote at build time.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

#include "loading/charset.h"

namespace samna::convert {
namespace {

struct CharsetName {
  const char *key;  // the name as iconv_open looks it up: "CP437//", "ISO-10646/UCS4/"
  int index;        // into kByteMaps; kMultiByte for a charset of more than one byte a character
};
constexpr int kMultiByte = -1;

#include "charset_tables.inc"

// The charset glibc takes for an empty name: the C locale's, which the core never changes.
constexpr std::string_view kLocaleCharset = "ANSI_X3.4-1968//";
constexpr std::string_view kEmptyKey = "//";

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Drops the suffixes after the charset ("//TRANSLIT", "/IGNORE", ",", ...) as iconv_open does:
// each is the text after the last '/' or ',' once the name has two slashes, and the separators
// and spaces at the end go first.
std::string withoutSuffixes(std::string code) {
  for (;;) {
    while (!code.empty() && (isSpace(code.back()) || code.back() == ',' || code.back() == '/')) code.pop_back();
    if (code.empty()) return code;
    const size_t slashes = static_cast<size_t>(std::count(code.begin(), code.end(), '/'));
    if (slashes <= 1) return code;
    code.resize(code.find_last_of("/,") + 1);
  }
}

// The name as iconv_open looks it up: only letters, digits and "_-.,:" kept, in upper case, and
// the slashes up to the third, padded to two; "CP437//" for "cp437".
std::string lookupKey(const std::string &name) {
  std::string key;
  int slashes = 0;
  for (char c : withoutSuffixes(name)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && (std::isalnum(u) || std::strchr("_-.,:", c) != nullptr)) {
      key += static_cast<char>(std::toupper(u));
    } else if (c == '/') {
      if (++slashes == 3) break;
      key += '/';
    }
  }
  for (; slashes < 2; ++slashes) key += '/';
  return key;
}

const CharsetName *findName(std::string_view key) {
  const auto less = [](const CharsetName &entry, std::string_view k) { return std::string_view(entry.key) < k; };
  const auto *end = std::end(kCharsetNames);
  const auto *found = std::lower_bound(std::begin(kCharsetNames), end, key, less);
  return found != end && std::string_view(found->key) == key ? found : nullptr;
}

}  // namespace

std::optional<Charset> Charset::fromTables(const std::string &name, std::string &error) {
  const std::string key = lookupKey(name);
  const CharsetName *entry = findName(key == kEmptyKey ? kLocaleCharset : std::string_view(key));
  if (entry == nullptr) {
    error = unknownCharset(name);
    return std::nullopt;
  }
  ByteMap bytes{};
  if (entry->index == kMultiByte) {
    bytes.fill(kByteIncomplete);
  } else {
    std::copy(std::begin(kByteMaps[entry->index]), std::end(kByteMaps[entry->index]), bytes.begin());
  }
  return fromByteMap(name, bytes, error);
}

}  // namespace samna::convert
