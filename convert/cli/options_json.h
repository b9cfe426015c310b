// SPDX-License-Identifier: BSD-2-Clause
// The options of a conversion run as a JSON object text, for the report's header.
#pragma once

#include <string>
#include <string_view>

#include "options.h"

namespace samna::cli {

// A JSON string literal of `bytes`: quotes, backslashes and control characters escaped, and
// every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view bytes);

// {"to":"html","charset":"CP437","width":0,"offsets":false,"strict":false,
//  "skip_existing":false,"output":"out","recursive":["archive"],"filter":null,"jobs":4}
std::string optionsJson(const ConvertOptions &options, unsigned jobs);

}  // namespace samna::cli
