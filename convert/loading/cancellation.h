// SPDX-License-Identifier: BSD-2-Clause
// A request to stop a conversion, made from any thread (or a signal handler) and seen by the
// conversion's reads of the file and by renderers between the parts of what they write.
#pragma once

#include <atomic>

namespace samna::convert {

class Cancellation {
 public:
  void request() { flag_.store(true, std::memory_order_relaxed); }
  void clear() { flag_.store(false, std::memory_order_relaxed); }
  bool requested() const { return flag_.load(std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may request it");
  std::atomic<bool> flag_{false};
};

}  // namespace samna::convert
