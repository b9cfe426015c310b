// SPDX-License-Identifier: BSD-2-Clause
// How CommonMark sees the characters around an emphasis delimiter, and the escapes that keep
// text from being read as syntax.
#pragma once

#include <cstdint>

#include "render/escape_text.h"

namespace samna::convert {

// What stands on one side of a delimiter run, as the flanking rules see it. kOther is a
// character whose class this table does not know: a delimiter beside it must hold either way.
enum class Side : uint8_t { kEdge, kSpace, kPunctuation, kWord, kOther };

// The class of a character written as itself.
Side sideOf(char32_t c);

// Whether a run of '*' between `before` and `after` can only open (only close) emphasis. A run
// that could do both is left to inline HTML: how it pairs depends on rules a renderer should
// not lean on.
bool opensOnly(Side before, Side after);
bool closesOnly(Side before, Side after);

// Whitespace as the flanking rules count it: the space, the tab, and the spaces of category Zs.
bool isMarkdownSpace(char32_t c);

// Escapes inside a line: everything that could start inline syntax.
extern const AsciiEscapes kMarkdownInline;
// Escapes for the first character of a paragraph: every ASCII punctuation character, since
// most of them can start a block there.
extern const AsciiEscapes kMarkdownLineStart;

}  // namespace samna::convert
