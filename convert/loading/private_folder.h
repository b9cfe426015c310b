// SPDX-License-Identifier: BSD-2-Clause
// A folder of the process's own under the temporary folder ($TMPDIR, else /tmp), made with
// mkdtemp when first asked for and removed with everything in it when the object goes.
#pragma once

#include <string>

namespace samna::convert {

class PrivateFolder {
 public:
  explicit PrivateFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder &) = delete;
  PrivateFolder &operator=(const PrivateFolder &) = delete;

  // The folder's path, made now if it does not exist yet; false, with `error` set, when it
  // cannot be made.
  bool ensure(std::string &error);
  const std::string &path() const { return path_; }

 private:
  std::string prefix_;
  std::string path_;
};

}  // namespace samna::convert
