// SPDX-License-Identifier: BSD-2-Clause
// The options of a call, whichever structure the caller gave them in: samna_options read as far
// as the caller's `size` says (the rest at their defaults), or today's fixed samna_convert_options.
#pragma once

#include "samna/convert.h"

namespace samna::convert {

// Every option at its default.
samna_options defaultOptions();
// The caller's options: null for the defaults; fields past its `size` at their defaults. False
// when `size` is too small to hold even the first field.
bool readOptions(const samna_options *given, samna_options &out);
// The fixed options of samna_convert, with the rest at their defaults.
samna_options fromConvertOptions(const samna_convert_options *given);

}  // namespace samna::convert
