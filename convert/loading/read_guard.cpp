// SPDX-License-Identifier: BSD-2-Clause
#include "loading/read_guard.h"

#include "loading/layered_file.h"

namespace samna::convert {

ReadGuard::ReadGuard(BlockFile *inner, const Cancellation *cancel, uint64_t limit)
    : self_{layeredOps(inner), layerTag(), inner, this}, cancel_(cancel), limit_(limit) {
  // Left null when the file beneath cannot read, which is why read() can call `inner->read`
  // without a check.
  self_.ops.read = inner->read != nullptr ? &ReadGuard::read : nullptr;
}

// Before watch() supplies a context the offset is 0, so only a limit of 0 could stop a read.
uint64_t ReadGuard::streamOffset() { return context_ != nullptr ? meter_.observe(FilterContext(context_)) : 0; }

void ReadGuard::stop(Stop why) {
  stop_ = why;
  if (calls_ != nullptr) calls_->stoppedByHost();
}

bool ReadGuard::mayRead() {
  // A stop is final: the first reason stays, and `calls_` is told only once.
  if (stop_ != Stop::kNone) return false;
  if (cancel_ != nullptr && cancel_->requested()) {
    stop(Stop::kCancelled);
    return false;
  }
  // Checked before a read, which is not shortened: with a limit of 1024, a read at offset 1000
  // passes whole and one at 1024 is refused.
  if (streamOffset() >= limit_) {
    stop(Stop::kLimit);
    return false;
  }
  return true;
}

// A refused read reads nothing; the filter takes it for the end of the data.
int32_t ReadGuard::read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  Self &self = *reinterpret_cast<Self *>(file);
  if (!self.guard->mayRead()) {
    *got = 0;
    return -1;
  }
  return self.inner->read(self.inner, buffer, wanted, got);
}

}  // namespace samna::convert
