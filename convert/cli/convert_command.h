// SPDX-License-Identifier: BSD-2-Clause
// `samna convert`: checks the command line, opens the core, then converts one input to its
// output or runs a batch.
#pragma once

#include "console.h"
#include "exit_codes.h"
#include "options.h"

namespace samna::cli {

Exit runConvert(ConvertOptions &options, Console &console);

}  // namespace samna::cli
