// SPDX-License-Identifier: BSD-2-Clause
// The character codes of a text line and what each produces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/attributes.h"

namespace samna::text {

enum class CharAction : uint8_t {
  kPrint,          // SoChar(code), unless the attribute byte says the character is ignored
  kSpace,          // SoChar(32)
  kSpecial,        // SoSpecial(a, b)
  kNothing,        // no output
  kParagraphEnd,   // SetIndents, SoIndents when changed, SoBreak(1, 0)
  kLeadingIndent,  // counts towards the paragraph's indents at the start of a line
  kShorten,        // SoChar(32), and the line's remaining count is cut
  kNoJoin,         // SoSpecial(196, 6); the line is not joined to the next by a space
};

struct CharRule {
  CharAction action = CharAction::kPrint;
  bool advancesColumn = true;
  bool clearsLineStart = true;
  int16_t a = 0;  // SoSpecial arguments
  int16_t b = 0;
  // The plain and the space rows, filled in by makeCharTable: the code SoChar is given, and the
  // attribute bit that holds the character back (0 for a space, which nothing holds back).
  bool sendsChar = false;
  int32_t sent = 0;
  int32_t ignoredBy = 0;
};

inline constexpr int32_t kParagraphCode = 17;
inline constexpr int32_t kShortenCode = 208;
inline constexpr int32_t kSpaceCode = 32;

constexpr std::array<CharRule, 256> makeCharTable() {
  std::array<CharRule, 256> t{};
  const CharRule space{CharAction::kSpace, true, true, 0, 0};
  t[0] = space;
  t[1] = space;
  t[17] = {CharAction::kParagraphEnd, false, true, 0, 0};
  t[26] = {CharAction::kSpecial, true, true, 1, 1};
  t[27] = {CharAction::kNothing, false, true, 0, 0};
  t[32] = space;
  t[35] = {CharAction::kSpecial, false, false, 8, 1};
  t[94] = space;
  t[159] = {CharAction::kNothing, false, false, 0, 0};
  t[175] = {CharAction::kLeadingIndent, false, false, 0, 0};
  t[196] = {CharAction::kNoJoin, false, true, 196, 6};
  t[208] = {CharAction::kShorten, true, true, 0, 0};
  t[209] = space;
  t[249] = {CharAction::kSpecial, false, true, 6, 1};
  t[250] = {CharAction::kLeadingIndent, false, false, 0, 0};
  for (size_t code = 0; code < t.size(); ++code) {
    CharRule &rule = t[code];
    if (rule.action == CharAction::kPrint) {
      rule.sendsChar = true;
      rule.sent = static_cast<int32_t>(code);
      rule.ignoredBy = kAttrIgnored;
    } else if (rule.action == CharAction::kSpace) {
      rule.sendsChar = true;
      rule.sent = kSpaceCode;
    }
  }
  return t;
}

inline constexpr std::array<CharRule, 256> kCharTable = makeCharTable();

// The plain and the space rows packed for the reader's run of plain characters: the code SoChar
// is given in the low 8 bits, the attribute bit that holds it back above them; -1 for every
// other row.
inline constexpr int32_t kSendShift = 8;
inline constexpr int32_t kSentMask = 0xFF;

constexpr std::array<int16_t, 256> makePlainSends() {
  std::array<int16_t, 256> t{};
  for (size_t code = 0; code < t.size(); ++code) {
    const CharRule &rule = kCharTable[code];
    t[code] = rule.sendsChar ? static_cast<int16_t>(rule.sent | rule.ignoredBy << kSendShift) : -1;
  }
  return t;
}

inline constexpr std::array<int16_t, 256> kPlainSends = makePlainSends();
static_assert(kPlainSends['a'] == ('a' | kAttrIgnored << kSendShift) && kPlainSends[0] == kSpaceCode);
static_assert(kPlainSends[17] == -1 && kPlainSends[208] == -1);

}  // namespace samna::text
