// SPDX-License-Identifier: BSD-2-Clause
#include "render/escape_markdown.h"

#include <string_view>

namespace samna::convert {
namespace {

constexpr std::string_view kPunctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
// The characters that can start or end inline syntax anywhere in a line.
constexpr std::string_view kInlineSyntax = "\\`*_[]<>&#!\"{}~|";

// Two-character strings "\c" for every ASCII punctuation character, indexed by the character.
constexpr std::array<char, 256> kPairs = [] {
  // Indexed by twice the character's code, so 256 slots cover the 128 ASCII codes: '*' is 42, and
  // its pair "\*" sits at 84 and 85.
  std::array<char, 256> pairs{};
  for (char c : kPunctuation) {
    pairs[2 * static_cast<size_t>(c)] = '\\';
    pairs[2 * static_cast<size_t>(c) + 1] = c;
  }
  return pairs;
}();

constexpr AsciiEscapes escapesOf(std::string_view set) {
  AsciiEscapes e{};
  // Each entry is a view into kPairs, which has static storage, so the tables own no text.
  // Characters outside `set` keep an empty view, which putEscapedUtf8() writes as the character
  // itself.
  for (char c : set) e[static_cast<size_t>(c)] = std::string_view(&kPairs[2 * static_cast<size_t>(c)], 2);
  return e;
}

// U+00D7 and U+00F7, the multiplication and division signs, lie among the letters but are symbols.
bool isLatinLetter(char32_t c) { return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7; }

bool isGreekLetter(char32_t c) { return c >= 0x391 && c <= 0x3C9 && c != 0x3A2; }

}  // namespace

const AsciiEscapes kMarkdownInline = escapesOf(kInlineSyntax);
const AsciiEscapes kMarkdownLineStart = escapesOf(kPunctuation);

bool isMarkdownSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

Side sideOf(char32_t c) {
  // Must come before the ASCII test, which would class the space and the tab as kWord.
  if (isMarkdownSpace(c)) return Side::kSpace;
  if (c < 0x80)
    return kPunctuation.find(static_cast<char>(c)) != std::string_view::npos ? Side::kPunctuation : Side::kWord;
  if (isLatinLetter(c) || isGreekLetter(c)) return Side::kWord;
  return Side::kOther;
}

bool opensOnly(Side before, Side after) {
  const bool afterVisible = after != Side::kSpace && after != Side::kEdge;
  // In "(*a" the run has punctuation before and a word after, so it can only open. Between two
  // words both functions return false. kOther passes only opposite an edge or a space.
  return ((before == Side::kEdge || before == Side::kSpace) && afterVisible) ||
         (before == Side::kPunctuation && after == Side::kWord);
}

bool closesOnly(Side before, Side after) {
  const bool beforeVisible = before != Side::kSpace && before != Side::kEdge;
  return ((after == Side::kEdge || after == Side::kSpace) && beforeVisible) ||
         (after == Side::kPunctuation && before == Side::kWord);
}

}  // namespace samna::convert
