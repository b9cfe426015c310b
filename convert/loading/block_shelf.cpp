// SPDX-License-Identifier: BSD-2-Clause
#include "loading/block_shelf.h"

#include "loading/layered_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace samna::convert {
namespace {

// The walk waits in short sleeps while the filter catches up, and gives up sharing once the
// filter has taken nothing for a long while (its output blocked, or its reads gone elsewhere).
constexpr auto kPause = std::chrono::microseconds(50);
constexpr int kPausesWithoutProgress = 2000;  // 100 ms

}  // namespace

void BlockShelf::reset(uint64_t fileSize) {
  size_ = fileSize;
  ++generation_;
  reads_.store(0, std::memory_order_relaxed);
  done_.store(false, std::memory_order_relaxed);
  puts_ = 0;
  abandoned_ = false;
}

bool BlockShelf::waitForRoom() {
  int idle = 0;
  uint64_t seen = reads_.load(std::memory_order_acquire);
  while (puts_ >= seen + kAhead) {
    if (done_.load(std::memory_order_acquire) || ++idle > kPausesWithoutProgress) return false;
    std::this_thread::sleep_for(kPause);
    const uint64_t now = reads_.load(std::memory_order_acquire);
    if (now != seen) idle = 0;
    seen = now;
  }
  return true;
}

void BlockShelf::put(uint64_t position, std::span<const uint8_t> bytes) {
  if (abandoned_ || bytes.empty() || bytes.size() > kSlotBytes || position > UINT32_MAX) return;
  if (!waitForRoom()) {
    abandoned_ = true;
    return;
  }
  ++puts_;
  Slot &slot = slots_[slotOf(position)];
  const uint64_t sequence = slot.sequence.load(std::memory_order_relaxed);
  slot.sequence.store(sequence + 1, std::memory_order_relaxed);
  slot.key.store(keyOf(position), std::memory_order_release);
  slot.size.store(static_cast<uint32_t>(bytes.size()), std::memory_order_release);
  for (size_t w = 0; w * sizeof(uint64_t) < bytes.size(); ++w) {
    uint64_t word = 0;
    const size_t at = w * sizeof(uint64_t);
    std::memcpy(&word, bytes.data() + at, std::min(sizeof word, bytes.size() - at));
    slot.words[w].store(word, std::memory_order_release);
  }
  slot.sequence.store(sequence + 2, std::memory_order_release);
}

// A slot answers a read that wants no more than it holds, or one that runs past the end of the
// file, which the slot reaches.
bool BlockShelf::take(uint64_t position, uint8_t *out, uint32_t wanted, uint32_t *got) {
  reads_.fetch_add(1, std::memory_order_release);
  const Slot &slot = slots_[slotOf(position)];
  const uint64_t before = slot.sequence.load(std::memory_order_acquire);
  if ((before & 1) != 0 || position > UINT32_MAX ||
      slot.key.load(std::memory_order_acquire) != keyOf(position)) {
    return false;
  }
  const uint32_t size = slot.size.load(std::memory_order_acquire);
  if (size < wanted && position + size < size_) return false;
  // Copied before it is known to be whole: a read the shelf does not answer fills `out` anew.
  const uint32_t n = std::min({wanted, size, kSlotBytes});
  for (size_t at = 0; at < n; at += sizeof(uint64_t)) {
    const uint64_t word = slot.words[at / sizeof(uint64_t)].load(std::memory_order_acquire);
    std::memcpy(out + at, &word, std::min<size_t>(sizeof word, n - at));
  }
  if (slot.sequence.load(std::memory_order_acquire) != before) return false;
  *got = n;
  return true;
}

namespace {

struct View {
  BlockFile ops;
  const void *tag;
  BlockFile *inner;
  BlockShelf *shelf;
};

View &viewOf(BlockFile *file) { return *reinterpret_cast<View *>(file); }

int32_t shelfRead(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  View &view = viewOf(file);
  BlockFile *inner = view.inner;
  uint32_t at = 0;
  if (inner->tell != nullptr && inner->seek != nullptr && inner->tell(inner, &at) == 0 &&
      uint64_t{at} + wanted <= std::numeric_limits<uint32_t>::max() &&
      view.shelf->take(at, static_cast<uint8_t *>(buffer), wanted, got)) {
    // Where the file's own read would have left it.
    return inner->seek(inner, VW_SEEK_SET, static_cast<int32_t>(at + *got)) == 0 ? 0 : -1;
  }
  return inner->read(inner, buffer, wanted, got);
}

}  // namespace

ShelfFile::ShelfFile(BlockFile *inner, BlockShelf &shelf) : self_{layeredOps(inner), layerTag(), inner, &shelf} {
  static_assert(sizeof(View) == sizeof(Self));
  self_.ops.read = inner->read != nullptr ? shelfRead : nullptr;
}

}  // namespace samna::convert
