// SPDX-License-Identifier: BSD-2-Clause
// SIGINT and SIGTERM: the first cancels every converter's read and asks every worker to stop and
// remove its temporary file, and the run ends with its report closed; a second removes the
// temporary files still registered and ends the process at once. Either way the exit code is
// 130 and the outputs finished so far stay whole.
#pragma once

#include <samna/convert.h>

#include <cstddef>
#include <string>

namespace samna::cli {

// Installs the handlers with room for `slots` temporary files at once.
void installSignalHandlers(size_t slots);

// True once SIGINT or SIGTERM has arrived.
bool interrupted();

// A converter the first signal cancels, from now until it is forgotten (before it is freed).
void cancelOnSignal(samna_converter *converter);
void forgetOnSignal(samna_converter *converter);

// A temporary file's path held where the signal handler can remove it, for as long as it lives.
class TempRegistration {
 public:
  TempRegistration() = default;
  explicit TempRegistration(const std::string &path);
  ~TempRegistration();
  TempRegistration(TempRegistration &&other) noexcept;
  TempRegistration &operator=(TempRegistration &&other) noexcept;
  TempRegistration(const TempRegistration &) = delete;
  TempRegistration &operator=(const TempRegistration &) = delete;

 private:
  int slot_ = -1;
};

}  // namespace samna::cli
