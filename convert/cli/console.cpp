// SPDX-License-Identifier: BSD-2-Clause
#include "console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "report/printable.h"

namespace samna::cli {
namespace {

constexpr std::string_view kEraseLine = "\r\x1b[K";

// The status line must stay on one row, or erasing it would leave its first rows behind.
std::string_view fitted(std::string_view text) {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return text;
  return text.substr(0, size.ws_col - 1u);
}

}  // namespace

Console::Console() : terminal_(isatty(STDERR_FILENO) == 1) {}

void Console::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// One problem, one line: names with control characters in them are shown escaped.
void Console::line(std::string_view text) {
  const std::string shown = convert::printable(text);
  std::lock_guard lock(mutex_);
  std::string out;
  if (!status_.empty()) out += kEraseLine;
  out += "samna: ";
  out += shown;
  out += '\n';
  out += status_;
  put(out);
}

void Console::status(std::string_view text) {
  if (!terminal_) return;
  std::lock_guard lock(mutex_);
  status_ = fitted(text);
  std::string out(kEraseLine);
  out += status_;
  put(out);
}

void Console::clearStatus() {
  std::lock_guard lock(mutex_);
  if (status_.empty()) return;
  status_.clear();
  put(kEraseLine);
}

}  // namespace samna::cli
