// SPDX-License-Identifier: BSD-2-Clause
// The progress bar of a batch on a terminal: files done of all, bytes, rate and time left,
// redrawn at most ten times a second, also while a long conversion runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "console.h"

namespace samna::cli {

struct Progress {
  size_t files = 0, totalFiles = 0;
  uint64_t bytes = 0, totalBytes = 0;
  double seconds = 0;
};

// "[#######.............]  12/40 files  1.2 MB  340 kB/s  0:05 left"
std::string progressLine(const Progress &progress);

// "980 B", "1.2 kB", "3.4 MB", "1.0 GB"
std::string byteCount(double bytes);

class ProgressBar {
 public:
  ProgressBar(Console &console, bool enabled, size_t files, uint64_t bytes);
  ~ProgressBar();
  ProgressBar(const ProgressBar &) = delete;
  ProgressBar &operator=(const ProgressBar &) = delete;

  // One file finished, of `bytes` bytes.
  void advance(uint64_t bytes);
  // Stops the redrawing and erases the bar.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  void tick();
  void draw(Clock::time_point now);  // with mutex_ held

  Console &console_;
  bool enabled_;
  std::mutex mutex_;
  Progress progress_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  std::condition_variable woken_;
  bool finished_ = false;
  std::thread ticker_;
};

}  // namespace samna::cli
