// SPDX-License-Identifier: BSD-2-Clause
// Small file-system questions and the output folders a batch creates.
#pragma once

#include <string>

namespace samna::cli {

// Creates the folder and the folders above it as needed; false with errno set.
bool makeFolders(const std::string &path);
// Creates the folder that will hold `file`; false with errno set.
bool makeParentFolders(const std::string &file);

bool exists(const std::string &path);         // anything at all, symbolic links included
bool isFolder(const std::string &path);       // following symbolic links
bool isRegularFile(const std::string &path);  // following symbolic links
// True when both paths name one existing file.
bool sameFile(const std::string &a, const std::string &b);

}  // namespace samna::cli
