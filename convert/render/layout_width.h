// SPDX-License-Identifier: BSD-2-Clause
// How many terminal columns a character takes: 2 for wide and fullwidth East Asian characters, 0
// for combining marks and format characters, 1 for the rest. The tables are the converter's own,
// so that no locale changes a layout.
#pragma once

#include <cstdint>

namespace samna::convert {

uint8_t columnWidth(char32_t c);

}  // namespace samna::convert
