// SPDX-License-Identifier: BSD-2-Clause
// Test doubles for the character buffer: a BlockFile that passes every call on to a MemoryFile
// and writes it into a log, and a CharFile over one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/charfile.h"
#include "samna_host/memory_block.h"

namespace samna::test {

// Bytes whose values differ between neighbours and between buffers.
inline std::vector<uint8_t> numbered(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

// Passes close, read, seek and tell on to a MemoryFile and logs them, one line a call:
// "tell -> 1000", "seek 0 0 -> ok", "read 2048 -> 2048", "close", with "error" for a failure.
// `readFault`, when not 0, makes the next read store `readFaultCount` and answer that value.
class TracedFile {
 public:
  explicit TracedFile(std::vector<uint8_t> bytes) : memory(std::move(bytes)) {
    handle_.ops.close = close;
    handle_.ops.read = read;
    handle_.ops.seek = seek;
    handle_.ops.tell = tell;
    handle_.self = this;
  }
  TracedFile(const TracedFile &) = delete;
  TracedFile &operator=(const TracedFile &) = delete;

  BlockFile *file() { return &handle_.ops; }
  std::string calls() { return std::exchange(log_, {}); }
  void note(const std::string &line) { log_ += line + "\n"; }

  // Makes the n-th call (counted from 1 over the file's life) of one operation report an error.
  void failCall(host::MemoryFile::Op op, uint32_t n) {
    memory.fails = [this, op, n](host::MemoryFile::Op asked) {
      if (asked != op) return false;
      const host::MemoryFile::Counts &c = memory.counts;
      const uint32_t count = op == host::MemoryFile::Op::kRead   ? c.reads
                             : op == host::MemoryFile::Op::kSeek ? c.seeks
                                                                 : c.tells;
      return count == n;
    };
  }

  host::MemoryFile memory;
  int32_t readFault = 0;
  uint32_t readFaultCount = 0;

 private:
  struct Handle {
    BlockFile ops;
    TracedFile *self;
  };
  static TracedFile *of(BlockFile *file) { return reinterpret_cast<Handle *>(file)->self; }
  BlockFile *inner() { return memory.file(); }

  static int32_t close(BlockFile *file) {
    TracedFile *t = of(file);
    t->log_ += "close\n";
    return t->inner()->close(t->inner());
  }
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
    TracedFile *t = of(file);
    int32_t result = std::exchange(t->readFault, 0);
    if (result != 0) {
      *got = t->readFaultCount;
    } else {
      result = t->inner()->read(t->inner(), buffer, wanted, got);
    }
    t->log_ += "read " + std::to_string(wanted) + " -> " + (result == 0 ? std::to_string(*got) : "error") + "\n";
    return result;
  }
  static int32_t seek(BlockFile *file, uint32_t whence, int32_t offset) {
    TracedFile *t = of(file);
    const int32_t result = t->inner()->seek(t->inner(), whence, offset);
    t->log_ += "seek " + std::to_string(whence) + " " + std::to_string(offset) + " -> " +
               (result == 0 ? "ok" : "error") + "\n";
    return result;
  }
  static int32_t tell(BlockFile *file, uint32_t *position) {
    TracedFile *t = of(file);
    const int32_t result = t->inner()->tell(t->inner(), position);
    t->log_ += "tell -> " + (result == 0 ? std::to_string(*position) : std::string("error")) + "\n";
    return result;
  }

  Handle handle_{};
  std::string log_;
};

// A CharFile over a traced file, released (not closed) at the end of the test.
struct Buffered {
  explicit Buffered(std::vector<uint8_t> bytes) : traced(std::move(bytes)), f(VwBlockToChar(traced.file())) {}
  ~Buffered() { VwCharToBlock(f); }
  Buffered(const Buffered &) = delete;
  Buffered &operator=(const Buffered &) = delete;

  // Takes n bytes and checks that they are the file's bytes from `from` on.
  void expectBytes(uint32_t from, uint32_t n) {
    const std::vector<uint8_t> &bytes = traced.memory.bytes();
    for (uint32_t i = from; i < from + n; ++i) {
      ASSERT_EQ(VwCharGet(f), bytes.at(i)) << "byte " << i;
    }
  }

  TracedFile traced;
  CharFile *f;
};

}  // namespace samna::test
