// SPDX-License-Identifier: BSD-2-Clause
#include "loading/private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace samna::convert {
namespace {

std::string temporaryRoot() {
  const char *tmp = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is passed over for /tmp.
  return tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
}

}  // namespace

PrivateFolder::~PrivateFolder() {
  // An empty path means no folder was made, so there is nothing to remove. The error code below
  // keeps remove_all from throwing out of the destructor.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PrivateFolder::ensure(std::string &error) {
  if (!path_.empty()) return true;
  std::string pattern = temporaryRoot() + "/" + prefix_ + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place. `path_` is set only on success, so a
  // later call can try again after a failure.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder in " + temporaryRoot() + ": " + std::strerror(errno);
    return false;
  }
  path_ = std::move(pattern);
  return true;
}

}  // namespace samna::convert
