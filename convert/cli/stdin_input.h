// SPDX-License-Identifier: BSD-2-Clause
// Standard input as a document: copied to a temporary file that is unlinked at once, so the
// core can read it with pread and nothing is left behind whatever happens.
#pragma once

#include <string>

#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

inline constexpr const char *kStandardInputName = "<stdin>";

struct StandardInputCopy {
  int fd = -1;            // the copy (the caller closes it); -1 when it failed
  Exit exit = Exit::kOk;  // why it failed: 4 when standard input could not be read, else 1
};

// Copies standard input; a failure is said on `console`.
StandardInputCopy copyStandardInput(Console &console);

}  // namespace samna::cli
