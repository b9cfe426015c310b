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

// Every warning; for an input the core rates as no Samna document, the core's one message for
// that in their place.
void printWarnings(Console &console, const std::string &name, const samna_result *result,
                   bool strict);

// "out/letter.txt: cannot create: Permission denied"
std::string systemError(const std::string &name, const char *what, int error);

}  // namespace samna::cli
