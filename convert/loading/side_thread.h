// SPDX-License-Identifier: BSD-2-Clause
// A thread of a converter's own for work beside its calls (the structural walk, hashing), so
// that a call starts no thread: started by the first job, kept for the next ones, ended with the
// converter. Jobs run one at a time in the order they were given. A process forked from the
// one that started the thread has no such thread: it leaves the old one's state untouched
// (whatever its locks were at the fork) and starts one of its own. A build that may start no
// thread (SAMNA_SINGLE_THREADED) takes no job.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace samna::convert {

class SideThread {
 public:
  struct Job {
    void (*run)(void *context) = nullptr;
    void *context = nullptr;
  };

  SideThread() = default;
  // Ends the thread once its jobs are done.
  ~SideThread();
  SideThread(const SideThread &) = delete;
  SideThread &operator=(const SideThread &) = delete;

  // Hands `job` to the thread, starting it when there is none: the job's number, counted from 1,
  // or 0 when no thread can be had, and the caller is to do the work itself.
  uint64_t post(Job job);
  // Waits until job `number` (and every one before it) is done.
  void waitFor(uint64_t number);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    uint64_t posted = 0;
    uint64_t done = 0;
    bool ending = false;
    std::thread thread;
    pid_t owner = -1;
  };
  static void serve(State &state);
  bool ensure();

  std::unique_ptr<State> state_;
};

}  // namespace samna::convert
