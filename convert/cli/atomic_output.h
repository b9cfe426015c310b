// SPDX-License-Identifier: BSD-2-Clause
// An output file that appears whole or not at all: written to a temporary file of a short name
// of its own (".samna-XXXXXX") in the target's folder, locked while it is open, then renamed
// onto the target: over it when a regular file stood there and may be replaced, else without
// replacing anything, so that an output never takes the place of a file that appeared meanwhile
// (or of another name a case-folding file system takes for the same). A file that is dropped,
// or never committed, leaves nothing.
#pragma once

#include <string>

#include "signals.h"

namespace samna::cli {

// Reads the process's umask; call once at start, before any thread.
void rememberUmask();

// The prefix of every temporary output's name; six random characters follow it.
inline constexpr const char *kTemporaryPrefix = ".samna-";

class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput &) = delete;
  AtomicOutput &operator=(const AtomicOutput &) = delete;

  // Creates the temporary file for `target`; false with errno set when it cannot. With
  // `replace`, the commit may replace a regular file at the target.
  bool open(const std::string &target, bool replace);
  int fd() const { return fd_; }

  // Renames the temporary file onto the target and closes it; false with errno set (EEXIST when
  // something is at a target that was not to be replaced).
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  std::string target_;
  std::string temp_;
  TempRegistration registration_;
  int fd_ = -1;
  bool replace_ = false;
};

// Whether `name` is the name of a temporary output: the prefix and six characters.
bool isTemporaryName(const std::string &name);

}  // namespace samna::cli
