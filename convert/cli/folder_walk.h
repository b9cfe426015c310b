// The folder walk of -r: every regular file under a folder, never opening anything else (a
// FIFO or a device could hang the run), never following a symbolic link, and leaving out the
// output folder and the report when they lie inside the walked one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "batch_plan.h"
#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

struct FileId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileId &) const = default;
};

// The identity of an existing file or folder, or nothing.
std::optional<FileId> fileId(const std::string &path);

// Adds the regular files under `root` to `sources`, with paths relative to it, leaving out the
// files and folders of `leaveOut`. A folder that cannot be read is reported and makes `exit` at
// least 4.
void walkFolder(const std::string &root, const std::vector<FileId> &leaveOut,
                std::vector<Source> &sources, Console &console, Exit &exit);

}  // namespace samna::cli
