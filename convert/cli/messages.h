// SPDX-License-Identifier: BSD-2-Clause
// The lines a finished conversion puts on standard error: the core's message for a failure, and
// the warnings with the file's name and the offsets they concern, the first few of each kind
// and then how many more (the report keeps them all).
#pragma once

#include <samna/convert.h>

#include <string>

#include "console.h"

namespace samna::cli {

// Warnings of one kind shown for one file before the rest are summed up.
inline constexpr size_t kWarningsShown = 3;

// "letter.sam: warning: <message> (file offset 1034, stream offset 512)"; under --strict the
// warning is an error.
std::string warningLine(const std::string &name, const samna_result *result, size_t i, bool strict);

// The core's message for a failed status.
void printFailure(Console &console, const samna_result *result);

// The warnings, kWarningsShown of each kind, then a line for the rest of each kind; for an input
// the core rates as no Samna document, the core's one message for that in their place.
void printWarnings(Console &console, const std::string &name, const samna_result *result, bool strict);

// "out/letter.txt: cannot create: Permission denied"
std::string systemError(const std::string &name, const char *what, int error);

}  // namespace samna::cli
