// SPDX-License-Identifier: BSD-2-Clause
// Where the output of one input goes, as -o names it. Standard output, /dev/stdout, /dev/stderr
// and /dev/fd/N are those descriptors themselves (so `>> log` keeps appending); an existing
// FIFO, character device or socket is written through as a stream, never replaced; a symbolic
// link is followed and what it leads to replaced, the link left as it is; a regular file is
// replaced whole; a name where nothing is yet is created. A dangling link is an error, and so
// is a block device or a folder.
#pragma once

#include <optional>
#include <string>

namespace samna::cli {

struct OutputTarget {
  enum class Kind {
    kDescriptor,  // an open descriptor of the process's
    kStream,      // a FIFO, character device or socket, opened by path
    kFile,        // a regular file, replaced or created through a temporary file
  };
  Kind kind = Kind::kDescriptor;
  int fd = -1;            // kDescriptor
  std::string path;       // kStream and kFile: the path written (a link's target, resolved)
  bool replaces = false;  // kFile: a regular file is there
};

// What `given` names ("" and "-" are standard output); nothing, with `error` set, when it cannot
// be written to.
std::optional<OutputTarget> resolveOutput(const std::string &given, std::string &error);

// Opens a stream target for writing; -1 with errno set.
int openStream(const OutputTarget &target);

}  // namespace samna::cli
