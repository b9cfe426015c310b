// SPDX-License-Identifier: BSD-2-Clause
// `samna info`: the core's description of each file on standard output.
#pragma once

#include "console.h"
#include "exit_codes.h"
#include "options.h"

namespace samna::cli {

Exit runInfo(InfoOptions &options, Console &console);

}  // namespace samna::cli
