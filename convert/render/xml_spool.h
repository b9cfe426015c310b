// SPDX-License-Identifier: BSD-2-Clause
// A part's XML on its way out as it is written: appended to a small buffer that goes to an
// unlinked temporary file whenever it fills, so that a part of any length costs no more memory
// than the buffer. A part that never fills the buffer stays in it, without a file.
#pragma once

#include <string>
#include <string_view>

#include "render/temp_file.h"

namespace samna::convert {

// Bytes of a part: a piece of memory, or the whole of a temporary file.
struct PartPiece {
  std::string_view memory;
  TempFile *file = nullptr;
};

class XmlSpool {
 public:
  // Where the XML is appended; call spill() every little while (a few kilobytes at most).
  std::string &text() { return buffer_; }
  void spill() {
    if (buffer_.size() >= kSpillAt) drain();
  }
  // After the last text: the part as one piece. False, with error() set, when the file failed.
  bool finish();
  PartPiece piece();
  const std::string &error() const { return file_.error(); }

 private:
  static constexpr size_t kSpillAt = 1u << 16;
  void drain();

  std::string buffer_;
  TempFile file_;
  bool failed_ = false;
};

}  // namespace samna::convert
