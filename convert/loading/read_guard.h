// SPDX-License-Identifier: BSD-2-Clause
// The BlockFile the filter reads a document through: it passes every operation on to the file
// beneath, and makes the filter's reads fail once the caller has cancelled or the filter has
// read as much of the logical stream as it may. The filter then finds the end of its data and
// ends its read at once; it is not changed for it.
#pragma once

#include <cstdint>

#include "loading/cancellation.h"
#include "loading/filter_calls.h"
#include "loading/stream_meter.h"
#include "samna/samna.h"

namespace samna::convert {

class ReadGuard {
 public:
  enum class Stop : uint8_t { kNone, kCancelled, kLimit };

  // `cancel` may be null; `limit` is in logical bytes (UINT64_MAX: none). Does not own `inner`.
  ReadGuard(BlockFile *inner, const Cancellation *cancel, uint64_t limit);
  ReadGuard(const ReadGuard &) = delete;
  ReadGuard &operator=(const ReadGuard &) = delete;

  BlockFile *file() { return &self_.ops; }
  // The filter's context, once it has one: the guard reads its reading state.
  void watch(const SamProc *context) { context_ = context; }
  // Who is told, at once, that the guard stopped the read.
  void tell(FilterCalls *calls) { calls_ = calls; }

  Stop stopped() const { return stop_; }
  // Whether the filter, at a paragraph break, is to stop: cancelled, or at the limit.
  bool stopsAtBreak() { return !mayRead(); }
  // The logical offset the filter has reached, as far as its context shows it; 0 before any.
  uint64_t streamOffset();
  uint64_t limit() const { return limit_; }

 private:
  struct Self {
    BlockFile ops;  // first, so that a BlockFile pointer is a Self pointer
    const void *tag;
    BlockFile *inner;
    ReadGuard *guard;
  };
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
  bool mayRead();
  void stop(Stop why);

  Self self_;
  const Cancellation *cancel_;
  uint64_t limit_;
  const SamProc *context_ = nullptr;
  FilterCalls *calls_ = nullptr;
  StreamMeter meter_;
  Stop stop_ = Stop::kNone;
};

}  // namespace samna::convert
