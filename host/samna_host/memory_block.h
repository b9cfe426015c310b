// SPDX-License-Identifier: BSD-2-Clause
// A BlockFile over bytes in memory, for tests, fuzz targets and benchmarks. It counts the
// operations the filter calls and lets a caller make any of them fail or misbehave. It has no
// `open`: a further file cannot be opened through it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "samna/samna.h"

namespace samna::host {

class MemoryFile {
 public:
  enum class Op { kRead, kSeek, kTell };

  struct Counts {
    uint32_t reads = 0, seeks = 0, tells = 0, closes = 0;
  };

  explicit MemoryFile(std::vector<uint8_t> bytes = {});
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  BlockFile *file() { return &handle_.ops; }
  static MemoryFile *of(BlockFile *file);

  const std::vector<uint8_t> &bytes() const { return bytes_; }
  void setBytes(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }

  uint64_t position = 0;  // where the next read starts
  Counts counts;

  // Consulted before every read, seek and tell: true makes that operation report an error.
  std::function<bool(Op)> fails;
  // How many bytes a read reports, given how many were wanted and how many remain; it copies
  // no more than both. Unset: min(wanted, remaining).
  std::function<uint32_t(uint32_t wanted, uint32_t remaining)> delivers;

 private:
  struct Handle {
    BlockFile ops;
    MemoryFile *self;
  };

  static int32_t closeOp(BlockFile *file);
  static int32_t readOp(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
  static int32_t seekOp(BlockFile *file, uint32_t whence, int32_t offset);
  static int32_t tellOp(BlockFile *file, uint32_t *position);

  bool failing(Op op) const { return fails && fails(op); }

  std::vector<uint8_t> bytes_;
  Handle handle_;
};

}  // namespace samna::host
