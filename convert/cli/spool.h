// SPDX-License-Identifier: BSD-2-Clause
// An output held back until its verdict: written to an unlinked temporary file (nothing is left
// of it whatever happens), then copied to where it goes once the conversion is judged, so that
// a file that fails under --strict writes nothing anywhere, standard output included.
#pragma once

namespace samna::cli {

class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool &) = delete;
  Spool &operator=(const Spool &) = delete;

  // Makes the temporary file; false with errno set.
  bool open();
  int fd() const { return fd_; }
  // Copies everything written to `to`; 0, or the errno of the failed read or write.
  int copyTo(int to);

 private:
  int fd_ = -1;
};

}  // namespace samna::cli
