// SPDX-License-Identifier: BSD-2-Clause
#include "worker_pool.h"

#include <atomic>
#include <thread>
#include <vector>

namespace samna::cli {
namespace {

void workLoop(size_t worker, size_t jobs, std::atomic<size_t> &next, const std::function<void(size_t, size_t)> &work,
              const std::function<bool()> &stop) {
  // stop() is asked only before a number is taken, so a job once taken is always worked.
  while (!stop()) {
    // The atomic step gives each number to one thread; the counter may run past `jobs`, by one for
    // each worker.
    const size_t job = next.fetch_add(1);
    if (job >= jobs) return;
    work(worker, job);
  }
}

}  // namespace

void runPool(size_t workers, size_t jobs, const std::function<void(size_t, size_t)> &work,
             const std::function<bool()> &stop) {
  std::atomic<size_t> next{0};
  if (workers <= 1) return workLoop(0, jobs, next, work, stop);
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t worker = 0; worker < workers; ++worker) {
    // std::thread copies its arguments, hence the reference wrappers; what they refer to must
    // outlive the threads, which the joins below ensure.
    threads.emplace_back(workLoop, worker, jobs, std::ref(next), std::cref(work), std::cref(stop));
  }
  for (std::thread &thread : threads) thread.join();
}

}  // namespace samna::cli
