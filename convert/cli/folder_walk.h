// The folder walk of -r: every regular file under a folder, never opening anything else (a
// FIFO or a device could hang the run), never following a symbolic link, and leaving out the
// output folder when it lies inside the walked one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_plan.h"
#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId &) const = default;
};

// The identity of an existing folder, or nothing.
std::optional<FolderId> folderId(const std::string &path);

// Adds the regular files under `root` to `sources`, with paths relative to it; `skip` is left
// out. A folder that cannot be read is reported and makes `exit` at least 4.
void walkFolder(const std::string &root, const std::optional<FolderId> &skip,
                std::vector<Source> &sources, Console &console, Exit &exit);

}  // namespace samna::cli
