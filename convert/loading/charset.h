// SPDX-License-Identifier: BSD-2-Clause
// Document bytes to Unicode: a 256-entry table built once per charset through iconv.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace samna::convert {

inline constexpr const char *kDefaultCharset = "CP437";

struct Charset {
  std::string name;
  std::array<char32_t, 256> map{};
  // True where the byte has no character of its own here and became U+FFFD.
  std::array<bool, 256> replaced{};

  // Builds the table; nullopt with `error` set for an unknown or multi-byte charset.
  static std::optional<Charset> load(const std::string &name, std::string &error);
};

inline constexpr char32_t kReplacement = U'\uFFFD';

}  // namespace samna::convert
