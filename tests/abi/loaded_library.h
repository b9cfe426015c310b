// SPDX-License-Identifier: BSD-2-Clause
// The filter's shared library loaded by path, as a host loads it, and its symbols found by name.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace samna::test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char *path = SAMNA_LIBRARY) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) error_ = dlerror();
  }
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary &) = delete;
  LoadedLibrary &operator=(const LoadedLibrary &) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string &error() const { return error_; }
  void *handle() const { return handle_; }

  void *address(const char *name) const { return dlsym(handle_, name); }

  // A routine of the library with its own type; null when the name is not found.
  template <typename Routine>
  Routine routine(const char *name) const {
    static_assert(sizeof(Routine) == sizeof(void *));
    void *found = address(name);
    Routine typed;
    std::memcpy(&typed, &found, sizeof typed);
    return typed;
  }

 private:
  void *handle_;
  std::string error_;
};

}  // namespace samna::test
