// SIGINT and SIGTERM: the first asks every worker to stop and remove its temporary file; a
// second removes the temporary files still registered and ends the process at once. Either way
// the exit code is 130 and the outputs finished so far stay whole.
#pragma once

#include <cstddef>
#include <string>

namespace samna::cli {

// Installs the handlers with room for `slots` temporary files at once.
void installSignalHandlers(size_t slots);

// True once SIGINT or SIGTERM has arrived.
bool interrupted();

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
