// The progress bar of a batch on a terminal: files done of all, bytes, rate and time left,
// redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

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
  // One file finished, of `bytes` bytes.
  void advance(uint64_t bytes);
  // Erases the bar.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  Console &console_;
  bool enabled_;
  std::mutex mutex_;
  Progress progress_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
};

}  // namespace samna::cli
