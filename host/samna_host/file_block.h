// SPDX-License-Identifier: BSD-2-Clause
// A BlockFile over an ordinary file, for the project's own hosts: the converter, the tests, the
// benchmarks. The filter itself never touches the operating system.
#pragma once

#include <string>

#include "samna/samna.h"

namespace samna::host {

// Opens the file at `path` for reading; null when it cannot be opened. The result's `close`
// closes the file and releases the BlockFile.
BlockFile *openFileBlock(const std::string &path);

// A BlockFile over a descriptor that is already open, which it takes over and closes. `path`
// names the file for related opens (kind 9 looks in its folder); it may be empty. Null when the
// descriptor is not a regular file.
BlockFile *adoptFileBlock(int fd, const std::string &path);

// The open operation of this library's BlockFiles: kind 1 opens a file by name, kind 9 a file
// beside a related BlockFile of this library. A host's other file objects may use it as theirs.
int32_t fileBlockOpen(BlockFile **opened, int32_t kind, const void *what, int32_t one);

// The path a BlockFile of this library was opened with; empty for any other BlockFile.
std::string fileBlockPath(const BlockFile *file);

}  // namespace samna::host
