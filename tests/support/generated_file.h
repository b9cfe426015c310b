// SPDX-License-Identifier: BSD-2-Clause
// A BlockFile of any size whose bytes a function makes up as they are read: files far larger
// than a test would write, such as chains that run on over thousands of IndexPages.
#pragma once

#include <cstdint>

#include "samna/samna.h"

namespace samna::test {

class GeneratedFile {
 public:
  // fill(at, out, n) writes the n bytes of the file from position at.
  using Fill = void (*)(uint64_t at, uint8_t *out, uint32_t n);
  GeneratedFile(uint64_t size, Fill fill);
  BlockFile *file() { return &handle_.ops; }

  uint64_t size;
  uint64_t position = 0;
  uint32_t reads = 0;      // read operations
  uint64_t bytesRead = 0;  // bytes they gave

 private:
  struct Handle {
    BlockFile ops;
    GeneratedFile *self;
  };
  static GeneratedFile *of(BlockFile *file) { return reinterpret_cast<Handle *>(file)->self; }
  Fill fill_;
  Handle handle_{};
};

}  // namespace samna::test
