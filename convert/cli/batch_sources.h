// The inputs of a batch: the files named, and the files of the folders walked (-r, and with -r
// any folder named as a FILE), planned onto the output folder.
#pragma once

#include <vector>

#include "batch_plan.h"
#include "console.h"
#include "exit_codes.h"
#include "options.h"

namespace samna::cli {

std::vector<PlannedInput> planSources(const ConvertOptions &options, Console &console, Exit &exit);

}  // namespace samna::cli
