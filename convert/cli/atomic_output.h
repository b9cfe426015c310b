// An output file that appears whole or not at all: written to a temporary file beside the
// target, then renamed onto it. A file that is dropped, or never committed, leaves nothing.
#pragma once

#include <string>

#include "signals.h"

namespace samna::cli {

// Reads the process's umask; call once at start, before any thread.
void rememberUmask();

class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput &) = delete;
  AtomicOutput &operator=(const AtomicOutput &) = delete;

  // Creates the temporary file for `target`; false with errno set when it cannot.
  bool open(const std::string &target);
  int fd() const { return fd_; }

  // Closes the temporary file and renames it onto the target; false with errno set.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  std::string target_;
  std::string temp_;
  TempRegistration registration_;
  int fd_ = -1;
};

}  // namespace samna::cli
