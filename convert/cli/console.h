// SPDX-License-Identifier: BSD-2-Clause
// Standard error, shared by every thread: whole lines, each "samna: ..." and never mixed with
// another, and on a terminal a status line (the progress bar) kept below them.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace samna::cli {

class Console {
 public:
  Console();

  // Writes "samna: <text>" and a newline, keeping the status line below it; control characters
  // in the text (a file's name may hold any) are written as escapes.
  void line(std::string_view text);
  // Replaces the status line (only on a terminal).
  void status(std::string_view text);
  // Erases the status line.
  void clearStatus();

  bool terminal() const { return terminal_; }

 private:
  void put(std::string_view bytes);

  std::mutex mutex_;
  std::string status_;
  bool terminal_;
};

}  // namespace samna::cli
