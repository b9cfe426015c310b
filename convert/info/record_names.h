// SPDX-License-Identifier: BSD-2-Clause
// Names of record types as info prints them.
#pragma once

#include <cstdint>
#include <string>

namespace samna::convert::info {

// "text_line", "ruler", "body_start", "end"; any other type by its number.
std::string recordTypeName(uint8_t type);
// The same in words, for messages: "a text line record", ..., "a record of type 7".
std::string recordInWords(int32_t type);

}  // namespace samna::convert::info
