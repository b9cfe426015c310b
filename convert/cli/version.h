// SPDX-License-Identifier: BSD-2-Clause
// `samna --version`: the tool's version, the core's, and the filter it loads with its ids.
#pragma once

#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

Exit printVersion(Console &console);

}  // namespace samna::cli
