// SPDX-License-Identifier: BSD-2-Clause
#include "loading/side_thread.h"

#include <unistd.h>

#include <exception>

namespace samna::convert {
namespace {

#ifdef SAMNA_SINGLE_THREADED
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

}  // namespace

SideThread::~SideThread() {
  if (state_ == nullptr) return;
  // The state is given up, not deleted, in a forked process: destroying a std::thread that is
  // still joinable would terminate it.
  if (state_->owner != getpid()) {
    (void)state_.release();  // a fork's copy: its thread is not in this process
    return;
  }
  {
    std::lock_guard lock(state_->mutex);
    // Set under the lock so that serve() cannot miss it between testing its condition and going to
    // sleep.
    state_->ending = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
}

void SideThread::serve(State &state) {
  std::unique_lock lock(state.mutex);
  for (;;) {
    state.changed.wait(lock, [&] { return state.ending || !state.jobs.empty(); });
    // Tests the queue, not `ending`, so jobs already queued still run before the thread leaves.
    if (state.jobs.empty()) return;
    const Job job = state.jobs.front();
    state.jobs.pop_front();
    // Unlocked while the job runs, so that post() can add others meanwhile.
    lock.unlock();
    try {
      job.run(job.context);
    } catch (const std::exception &) {
      // A job records its own failure; the thread serves the next one.
    }
    lock.lock();
    // Counts a job that threw as well; otherwise waitFor() would wait for it for ever.
    ++state.done;
    // The worker and the waiters share one condition, so all are woken and each tests its own.
    state.changed.notify_all();
  }
}

bool SideThread::ensure() {
  if (!kThreads) return false;
  if (state_ != nullptr && state_->owner != getpid()) (void)state_.release();
  if (state_ != nullptr) return true;
  try {
    auto state = std::make_unique<State>();
    state->owner = getpid();
    // Refers to the State itself, whose address stays the same when the unique_ptr moves into
    // `state_`.
    State &s = *state;
    state->thread = std::thread([&s] { serve(s); });
    state_ = std::move(state);
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

uint64_t SideThread::post(Job job) {
  if (!ensure()) return 0;
  uint64_t number = 0;
  try {
    std::lock_guard lock(state_->mutex);
    state_->jobs.push_back(job);
    // Raised after the push, so a push that throws uses up no number.
    number = ++state_->posted;
  } catch (const std::exception &) {
    return 0;
  }
  state_->changed.notify_all();
  return number;
}

void SideThread::waitFor(uint64_t number) {
  if (number == 0 || state_ == nullptr) return;
  std::unique_lock lock(state_->mutex);
  // Jobs finish in order, so a count suffices: `done` at 3 means jobs 1, 2 and 3 are over.
  state_->changed.wait(lock, [&] { return state_->done >= number; });
}

}  // namespace samna::convert
