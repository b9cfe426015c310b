// The lines a finished conversion puts on standard error: the core's message for a failure,
// and each warning with the file's name and the offsets it concerns.
#pragma once

#include <string>

#include <samna/convert.h>

#include "console.h"

namespace samna::cli {

// "letter.sam: warning: <message> (file offset 1034, stream offset 512)"; under --strict the
// warning is an error.
std::string warningLine(const std::string &name, const samna_result *result, size_t i, bool strict);

// The core's message for a failed status.
void printFailure(Console &console, const samna_result *result);

// Every warning; and when the core rates the input as no Samna document without a warning
// saying so, the core's message for that.
void printWarnings(Console &console, const std::string &name, const samna_result *result,
                   bool strict);

// "out/letter.txt: cannot create: Permission denied"
std::string systemError(const std::string &name, const char *what, int error);

}  // namespace samna::cli
