// SPDX-License-Identifier: BSD-2-Clause
// What the storage tests share: files whose every block can be told apart, host files that are
// generated or that fail on cue, a reader of the block chain written from the format alone, and
// snapshots of the reading state taken after every logical byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "generated_file.h"
#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_writer/container.h"

namespace samna::test {

using writer::Bytes;

inline constexpr uint32_t kBlock = 512;
inline constexpr uint32_t kPage = 130048;  // 254 blocks
inline constexpr int kEntries = 253;

// ---- Files -----------------------------------------------------------------------------------

// The 512 bytes of block n: its number in the first two bytes, then a pattern of its own.
Bytes blockContent(uint32_t n);

struct PageSpec {
  int16_t continuation = 0;
  std::vector<int16_t> entries;  // the rest are 0
  uint16_t signature = writer::kSignature;
};

// A file of `blocks` blocks: the IndexBlock of page p at block 254p, blockContent(n) in every
// other block n.
Bytes layout(const std::vector<PageSpec> &pages, uint32_t blocks);

// The logical bytes of reading `blocks` whole, each as far as the file has it.
std::vector<int32_t> blocksOf(const Bytes &file, const std::vector<uint32_t> &blocks);

// Reads bytes through sam_getbyte until the first -1, then `tail` more; fails the test past
// `limit` bytes without one.
std::vector<int32_t> readToEndOfData(CharFile *f, SamProc *context, size_t tail = 3, size_t limit = 64u << 20);

// The stream `bytes` up to its first -1, as the blocks of `file` it is made of: block numbers,
// -1 for 512 bytes that are no block of the file, and a last partial block where the file ends.
std::vector<int32_t> blocksRead(const Bytes &file, const std::vector<int32_t> &bytes);

// A file whose every IndexPage, up to and past page 32767, says that another follows and uses no
// entry; it ends 612 bytes after the IndexBlock of page 32767.
inline constexpr uint64_t kEverContinuingSize = 32767ull * kPage + kBlock + kBlock + 100;
uint8_t everContinuingByte(uint64_t at);
void everContinuingBytes(uint64_t at, uint8_t *out, uint32_t n);

// A BlockFile passing every operation on to another one; a seek to `failSeekTo` reports an
// error, once, without moving the file. Keeps the offsets of all seeks with whence 0.
class ProxyFile {
 public:
  explicit ProxyFile(BlockFile *inner);
  BlockFile *file() { return &handle_.ops; }

  int64_t failSeekTo = -1;
  std::vector<uint32_t> seeks;

 private:
  struct Handle {
    BlockFile ops;
    ProxyFile *self;
  };
  static ProxyFile *of(BlockFile *file) { return reinterpret_cast<Handle *>(file)->self; }
  BlockFile *inner_;
  Handle handle_{};
};

// A document's context and CharFile over any BlockFile, without output routines.
class Reader {
 public:
  explicit Reader(BlockFile *file);
  ~Reader();
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  int32_t open(FileInfo *info = nullptr) { return VwStreamOpen(charFile, 0, 0, info, context); }
  int32_t byte() { return sam_getbyte(charFile, context); }
  SamData &data() { return context->data; }

  SamProc *context = nullptr;
  CharFile *charFile = nullptr;
};

// ---- Reading state ---------------------------------------------------------------------------

struct Snapshot {
  int32_t byte;  // the byte just taken (or 0 for the state after the open)
  uint32_t tell;
  int16_t slot, blockOffset, page;
  bool operator==(const Snapshot &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Snapshot &s);

Snapshot snapshot(CharFile *f, SamProc *context, int32_t byte = 0);

// The next n bytes of the stream with the state after each.
std::vector<Snapshot> trace(CharFile *f, SamProc *context, size_t n);

// Where two traces first differ.
testing::AssertionResult sameTrace(const std::vector<Snapshot> &expected, const std::vector<Snapshot> &actual);

// ---- A reference reader ----------------------------------------------------------------------

// The chain followed step by step as the format describes it, over a file given byte by byte:
// IndexBlock words, the search for the next used entry, the page step at slot 253 with
// continuation 1 (never past page 32767), block changes after the 512th byte unless it was end
// of data. Its position counts on past the end of the file by one per byte asked for, as the
// CharFile's does. No host faults.
class ChainModel {
 public:
  using Source = std::function<int32_t(uint64_t)>;  // a byte of the file, -1 past its end

  explicit ChainModel(Source source);  // the open
  static ChainModel of(const Bytes &file);

  int32_t byte();
  Snapshot snapshot(int32_t byte = 0) const { return {byte, position, slot, blockOffset, page}; }

  uint32_t position = 0;
  int16_t slot = 0, blockOffset = 0, page = 0;
  int16_t header[3]{};
  int16_t index[kEntries]{};

 private:
  int32_t take();
  int16_t word();
  void loadIndex();
  void nextBlock();

  Source source_;
};

// Reads n bytes from the filter and from the model side by side; reports the first difference
// of byte or state. Stores nothing, so n may be large.
testing::AssertionResult followsModel(CharFile *f, SamProc *context, ChainModel &model, size_t n);

}  // namespace samna::test
