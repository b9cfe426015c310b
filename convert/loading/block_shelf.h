// SPDX-License-Identifier: BSD-2-Clause
// Bytes of a file read once for two readers of it on two threads: the structural walk reads the
// blocks of the chain ahead of the filter, puts each on the shelf, and the filter's reads take
// them from there instead of reading the file again. Both follow one chain, so the shelf is a
// ring in the walk's order, and a read the shelf cannot answer goes to the file as before.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "samna/samna.h"

namespace samna::convert {

class BlockShelf {
 public:
  static constexpr uint32_t kSlots = 1024;  // by block number: a block's slot is fixed
  static constexpr uint32_t kSlotBytes = 2048;  // what the filter reads at a time
  static constexpr uint64_t kAhead = 192;    // puts the walk may be ahead of the filter's reads

  BlockShelf() = default;
  BlockShelf(const BlockShelf &) = delete;
  BlockShelf &operator=(const BlockShelf &) = delete;

  // Empties the shelf for a file of `fileSize` bytes: a shelf is kept for one file after
  // another, on the thread that reads them.
  void reset(uint64_t fileSize);

  // The walk's thread: the bytes of the file at `position` (all of them up to kSlotBytes, or up
  // to the end of the file). Waits while it is kAhead puts ahead of the filter's reads.
  void put(uint64_t position, std::span<const uint8_t> bytes);

  // The filter's thread: copies what a read of `wanted` bytes at `position` gives into `out`, and
  // true, when the shelf holds it; false when not, and `out` is then to be read from the file.
  bool take(uint64_t position, uint8_t *out, uint32_t wanted, uint32_t *got);

  // The filter's thread: no more reads; puts stop waiting.
  void readerDone() { done_.store(true, std::memory_order_release); }

 private:
  static constexpr uint32_t kSlotWords = kSlotBytes / sizeof(uint64_t);

  // Written under a sequence number, odd while the walk writes: a read that sees it change, or
  // odd, has seen nothing, and its copy of the bytes is thrown away. Every field is atomic, the
  // bytes as words stored with release and loaded with acquire, so that the two threads never
  // race: a read that loads any word of a new write also sees the odd number before it.
  struct Slot {
    std::atomic<uint64_t> sequence{0};
    std::atomic<uint64_t> key{0};  // keyOf(position) for the shelf's current file
    std::atomic<uint32_t> size{0};
    std::atomic<uint64_t> words[kSlotWords]{};
  };

  static uint32_t slotOf(uint64_t position) { return static_cast<uint32_t>(position / 512 % kSlots); }
  // A position of the current file: what slots of earlier files hold never matches it.
  uint64_t keyOf(uint64_t position) const { return generation_ << 32 | position; }
  bool waitForRoom();

  uint64_t size_ = 0;
  uint64_t generation_ = 0;  // files the shelf has been reset for; positions stay below 2^32
  Slot slots_[kSlots];
  std::atomic<uint64_t> reads_{0};  // reads the filter has made, by its thread
  std::atomic<bool> done_{false};
  uint64_t puts_ = 0;       // the walk's thread only
  bool abandoned_ = false;  // the walk's thread gave up waiting: no more puts
};

// A BlockFile that reads through `shelf` where it can and through `inner` otherwise; seeks, tells
// and opens go to `inner` as for every layer of the core's (loading/layered_file.h). Lives as
// long as the object; does not own `inner`.
class ShelfFile {
 public:
  ShelfFile(BlockFile *inner, BlockShelf &shelf);
  BlockFile *file() { return &self_.ops; }

 private:
  struct Self {
    BlockFile ops;  // first, so that a BlockFile pointer is a Self pointer
    const void *tag;
    BlockFile *inner;
    BlockShelf *shelf;
  };
  Self self_;
};

}  // namespace samna::convert
