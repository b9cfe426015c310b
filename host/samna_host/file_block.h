// A BlockFile over an ordinary file, for the project's own hosts: the converter, the tests, the
// benchmarks. The filter itself never touches the operating system.
#pragma once

#include <string>

#include "samna/samna.h"

namespace samna::host {

// Opens the file at `path` for reading; null when it cannot be opened. The result's `close`
// closes the file and releases the BlockFile.
BlockFile *openFileBlock(const std::string &path);

// The path a BlockFile of this library was opened with; empty for any other BlockFile.
std::string fileBlockPath(const BlockFile *file);

}  // namespace samna::host
