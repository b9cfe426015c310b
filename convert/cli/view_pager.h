// SPDX-License-Identifier: BSD-2-Clause
// The pager `samna view` writes through, chosen as git chooses one: $PAGER run by the shell; when
// PAGER is unset, less, with LESS=FRX in its environment when LESS is unset; no pager when PAGER
// is empty or "cat", or when there is no less.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace samna::cli {

// The program and its arguments; empty for none.
struct PagerCommand {
  std::vector<std::string> argv;
};

// `pager` is $PAGER, null when unset; `lessFound` says whether less is on the PATH.
PagerCommand choosePager(const char *pager, bool lessFound);

// Whether `name` is an executable file in one of the folders of `path` (a PATH value).
bool onPath(const std::string &name, const char *path);

// Standard output, or the pager's input once the first bytes come: nothing that fails before
// any output (a missing file) starts the pager. While the pager runs, the keyboard's signals are
// the pager's; a reader that quits (q in less) ends the writing without an error.
class ViewOutput {
 public:
  explicit ViewOutput(PagerCommand pager) : pager_(std::move(pager)) {}
  ~ViewOutput() { finish(); }
  ViewOutput(const ViewOutput &) = delete;
  ViewOutput &operator=(const ViewOutput &) = delete;

  // The converter core's write callback: 0, or -1 once the bytes cannot be written.
  static int write(void *user, const void *data, size_t size);
  bool write(std::string_view bytes);
  // Closes the pager's input and waits until it has quit.
  void finish();
  // True when the reader went away before taking everything.
  bool readerGone() const { return readerGone_; }

 private:
  void start();
  void ignoreKeyboardSignals();
  void restoreSignals();

  PagerCommand pager_;
  int fd_ = 1;
  pid_t pid_ = -1;
  bool started_ = false;
  bool readerGone_ = false;
  bool keyboardIgnored_ = false;
  struct sigaction savedInt_ {
  }, savedQuit_{}, savedPipe_{};
};

}  // namespace samna::cli
