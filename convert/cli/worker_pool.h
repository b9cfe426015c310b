// SPDX-License-Identifier: BSD-2-Clause
// The worker pool of a batch: threads that take the next job from one shared counter until the
// jobs run out or the run is interrupted.
#pragma once

#include <cstddef>
#include <functional>

namespace samna::cli {

// Calls work(worker, job) for each job in [0, jobs) on `workers` threads (the calling thread
// being one of them when there is only one); stops handing out jobs once stop() is true.
void runPool(size_t workers, size_t jobs, const std::function<void(size_t, size_t)> &work,
             const std::function<bool()> &stop);

}  // namespace samna::cli
