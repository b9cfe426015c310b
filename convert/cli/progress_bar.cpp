// SPDX-License-Identifier: BSD-2-Clause
#include "progress_bar.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace samna::cli {
namespace {

// Turns counts into a status line and keeps it fresh from two sides: advance() when a file is
// done, and a ticker thread in between. Both work on the same progress and last drawing time under
// mutex_. finish() stops the thread before it clears the line. The destructor calls it too, so the
// thread is joined in any case.
constexpr size_t kBarWidth = 20;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::array kUnits{"B", "kB", "MB", "GB", "TB"};

std::string bar(const Progress &progress) {
  // Rounded down, so the bar fills up with the last file: 39 of 40 give 780 / 40 = 19 marks. No
  // files at all count as full. `files` must not exceed `totalFiles`, or the subtraction below
  // would wrap.
  const size_t filled = progress.totalFiles == 0 ? kBarWidth : kBarWidth * progress.files / progress.totalFiles;
  return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

std::string duration(double seconds) {
  const auto whole = static_cast<uint64_t>(std::llround(seconds));
  char text[32];
  // 3725 seconds give "1:02:05", 65 seconds "1:05".
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

}  // namespace

std::string byteCount(double bytes) {
  size_t unit = 0;
  // Steps of 1000, ending at the last unit: 1234567 gives "1.2 MB".
  while (bytes >= 1000 && unit + 1 < kUnits.size()) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
  }
  return text;
}

std::string progressLine(const Progress &progress) {
  std::string line = bar(progress) + "  " + std::to_string(progress.files) + "/" + std::to_string(progress.totalFiles) +
                     " files  " + byteCount(static_cast<double>(progress.bytes));
  // Without time or bytes there is no rate, and the division for the time left needs one above
  // zero. With 1200000 bytes in 4 seconds and 1500000 to go, it says 300.0 kB/s and 0:05 left.
  if (progress.seconds <= 0 || progress.bytes == 0) return line;
  const double rate = static_cast<double>(progress.bytes) / progress.seconds;
  line += "  " + byteCount(rate) + "/s";
  // The difference is unsigned and would wrap if more bytes were done than announced.
  const uint64_t left = progress.totalBytes > progress.bytes ? progress.totalBytes - progress.bytes : 0;
  line += "  " + duration(static_cast<double>(left) / rate) + " left";
  return line;
}

ProgressBar::ProgressBar(Console &console, bool enabled, size_t files, uint64_t bytes)
    : console_(console), enabled_(enabled && console.terminal()) {
  progress_.totalFiles = files;
  progress_.totalBytes = bytes;
  if (!enabled_) return;
  // Drawn before the thread exists, so no lock is needed yet.
  draw(Clock::now());
  ticker_ = std::thread([this] { tick(); });
}

ProgressBar::~ProgressBar() { finish(); }

// Redraws while a long conversion runs, so the time left keeps moving.
void ProgressBar::tick() {
  std::unique_lock lock(mutex_);
  while (!finished_) {
    // The wait gives up the mutex, so advance() can get in meanwhile. finish() ends it early.
    if (woken_.wait_for(lock, kRedrawInterval) == std::cv_status::timeout) {
      const Clock::time_point now = Clock::now();
      // advance() may have drawn during the wait, in which case this turn is left out.
      if (now - drawn_ >= kRedrawInterval) draw(now);
    }
  }
}

void ProgressBar::draw(Clock::time_point now) {
  drawn_ = now;
  progress_.seconds = std::chrono::duration<double>(now - start_).count();
  console_.status(progressLine(progress_));
}

void ProgressBar::advance(uint64_t bytes) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  ++progress_.files;
  progress_.bytes += bytes;
  const Clock::time_point now = Clock::now();
  // The last file is drawn whatever the interval, so that the bar is seen full.
  if (now - drawn_ >= kRedrawInterval || progress_.files == progress_.totalFiles) draw(now);
}

void ProgressBar::finish() {
  if (!enabled_) return;
  {
    std::lock_guard lock(mutex_);
    // The destructor comes here again after an explicit finish(), and a thread can be joined only
    // once.
    if (finished_) return;
    finished_ = true;
  }
  woken_.notify_all();
  // Joined outside the lock, since tick() needs the mutex to see finished_ and return. Clearing
  // comes after, so no late drawing brings the line back.
  ticker_.join();
  console_.clearStatus();
}

}  // namespace samna::cli
