// SPDX-License-Identifier: BSD-2-Clause
// What `samna view` makes of its terminal: whether to write attributes as escapes, and the line
// width to lay the document out at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace samna::cli {

enum class ColorChoice { kAuto, kAlways, kNever };

// "auto", "always" or "never" as --color takes them; none for anything else.
std::optional<ColorChoice> colorChoiceOf(const std::string &name);

// --color=always or never decides; else NO_COLOR, when set and not empty, means no escapes; else
// escapes go to a terminal whose TERM is set and not "dumb". `noColor` and `term` are the
// variables' values, null when unset.
bool useEscapes(ColorChoice choice, const char *noColor, const char *term, bool toTerminal);

// The line to lay out on: --width when given; else the terminal's width when it is narrower than
// the document's line; else 0, the document's line. `terminalColumns` is 0 when unknown.
uint32_t viewWidth(uint32_t requested, uint32_t terminalColumns);

// The columns of the terminal on `fd`; 0 when it is none or does not say.
uint32_t terminalColumns(int fd);

}  // namespace samna::cli
