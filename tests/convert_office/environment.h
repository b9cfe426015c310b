// SPDX-License-Identifier: BSD-2-Clause
// Environment variables set or cleared for a test's duration.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace samna::test {

// Changes one environment variable for the object's lifetime; the destructor puts the earlier
// value back, or unsets the variable if it had none.
class EnvironmentValue {
 public:
  EnvironmentValue(const char *name, const char *value) : name_(name) {
    // Copied, because setenv can invalidate what getenv returned.
    if (const char *old = std::getenv(name)) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvironmentValue() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvironmentValue(const EnvironmentValue &) = delete;
  EnvironmentValue &operator=(const EnvironmentValue &) = delete;

 private:
  // Not copied, so the string must outlive the object.
  const char *name_;
  std::optional<std::string> old_;
};

}  // namespace samna::test
