// SPDX-License-Identifier: BSD-2-Clause
// Temporary outputs that a run killed outright (kill -9, a power cut) left behind: a later run
// into the same folder removes those of the exact naming pattern that it can lock, which a live
// run's never are, and that nobody has written to for a while; each removal goes into the report.
#pragma once

#include <string>
#include <vector>

namespace samna::cli {

// Removes the stale temporaries in `folder` (not below it); gives the paths removed.
std::vector<std::string> removeStaleTemporaries(const std::string &folder);

}  // namespace samna::cli
