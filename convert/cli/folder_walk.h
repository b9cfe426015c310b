// SPDX-License-Identifier: BSD-2-Clause
// The folder walk of -r: every entry under a folder, sorted, each with what it is. It opens
// nothing but folders (a FIFO or a device could hang the run), never follows a symbolic link
// (a link loop cannot trap it, and a link out of the folder takes nothing from elsewhere), and
// leaves out the output folder and the report when they lie inside the walked one.
#pragma once

#include <string>
#include <vector>

#include "entries.h"

namespace samna::cli {

// Adds the entries under `root` to `entries`: their paths under `root`, their relative paths
// under `prefix` (empty, or the root's own name when a batch has several roots). The files and
// folders of `leaveOut` are left out; a folder that cannot be read is an entry of its own.
void walkFolder(const std::string &root, const std::string &prefix, const std::vector<FileId> &leaveOut,
                std::vector<Entry> &entries);

}  // namespace samna::cli
