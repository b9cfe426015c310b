// SPDX-License-Identifier: BSD-2-Clause
#include "samna_host/memory_block.h"

#include <algorithm>
#include <cstring>

namespace samna::host {

// The handle stores this object's address, so the object must stay where it was built while a host
// holds its BlockFile.
MemoryFile::MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), handle_{} {
  handle_.ops.close = closeOp;
  handle_.ops.read = readOp;
  handle_.ops.seek = seekOp;
  handle_.ops.tell = tellOp;
  handle_.ops.open = nullptr;
  handle_.self = this;
}

// The cast works because ops is the first member of Handle; file must come from file().
MemoryFile *MemoryFile::of(BlockFile *file) { return reinterpret_cast<Handle *>(file)->self; }

int32_t MemoryFile::closeOp(BlockFile *file) {
  ++of(file)->counts.closes;
  return 0;
}

int32_t MemoryFile::readOp(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  MemoryFile *self = of(file);
  ++self->counts.reads;
  // The call is already counted, and an injected failure leaves position and *got unchanged.
  if (self->failing(Op::kRead)) return -1;
  const uint64_t size = self->bytes_.size();
  // A seek may leave position past the end; the test keeps the subtraction from wrapping.
  const auto remaining =
      static_cast<uint32_t>(self->position < size ? std::min<uint64_t>(size - self->position, UINT32_MAX) : 0);
  const uint32_t reported = self->delivers ? self->delivers(wanted, remaining) : std::min(wanted, remaining);
  // With wanted 512, remaining 100 and 600 from delivers, 100 bytes are copied and position
  // advances by 100, yet *got is 600.
  const uint32_t copied = std::min({reported, wanted, remaining});
  if (copied > 0) std::memcpy(buffer, self->bytes_.data() + self->position, copied);
  self->position += copied;
  *got = reported;
  return 0;
}

int32_t MemoryFile::seekOp(BlockFile *file, uint32_t whence, int32_t offset) {
  MemoryFile *self = of(file);
  ++self->counts.seeks;
  if (self->failing(Op::kSeek)) return -1;
  if (whence == VW_SEEK_END) {
    // For 100 bytes, offset -120 gives -20 and is refused; +20 gives 120 and is accepted.
    const int64_t target = static_cast<int64_t>(self->bytes_.size()) + offset;
    if (target < 0) return -1;
    self->position = static_cast<uint64_t>(target);
  } else {
    // Read as unsigned, the offset can reach positions from 2 GiB up to 4 GiB.
    self->position = static_cast<uint32_t>(offset);
  }
  return 0;
}

int32_t MemoryFile::tellOp(BlockFile *file, uint32_t *position) {
  MemoryFile *self = of(file);
  ++self->counts.tells;
  if (self->failing(Op::kTell)) return -1;
  *position = static_cast<uint32_t>(self->position);
  return 0;
}

}  // namespace samna::host
