// SPDX-License-Identifier: BSD-2-Clause
// What a batch meets: every entry of the folders it walks and every path it is given, each with
// what it is, before anything is planned or converted. Every one of them gets a report line.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace samna::cli {

struct FileId {
  dev_t device;
  ino_t inode;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy misreads the defaulted comparison
  auto operator<=>(const FileId &) const = default;
};

// The identity of an existing file or folder (symbolic links followed), or nothing.
std::optional<FileId> fileId(const std::string &path);

enum class Origin {
  kNamed,   // named on the command line
  kWalked,  // found in a folder walk
};

enum class EntryKind {
  kFile,        // a regular file: a candidate document
  kNotRegular,  // a FIFO, a device, a socket: never opened
  kSymlink,     // a symbolic link met in a walk: not followed
  kUnreadable,  // a file or folder that could not be read
};

struct Entry {
  Entry() = default;
  Entry(std::string p, std::string r, Origin o, EntryKind k)
      : path(std::move(p)), relative(std::move(r)), origin(o), kind(k) {}

  std::string path;      // as the user sees it
  std::string relative;  // where its output goes under the output folder
  Origin origin = Origin::kNamed;
  EntryKind kind = EntryKind::kFile;
  FileId id{};
  uint64_t size = 0;
  std::string message;  // for an unreadable entry: what the system said
};

}  // namespace samna::cli
