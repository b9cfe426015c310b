// SPDX-License-Identifier: BSD-2-Clause
// A file name as it may be shown on a terminal, on one line: control characters (C0, DEL and
// C1, a newline among them) and bytes that are not UTF-8 written as escapes, as `ls -b` writes
// them (`\n`, `\t`, `\033`, `\302\233`), and a backslash doubled, so that the escapes can be
// told from the name's own characters. Every other character stands for itself.
#pragma once

#include <string>
#include <string_view>

namespace samna::convert {

std::string printable(std::string_view bytes);

}  // namespace samna::convert
