// SPDX-License-Identifier: BSD-2-Clause
#include "input/block_calls.h"

namespace samna::input {

// Each wrapper checks the file and the one slot it needs, then passes the host's result back
// unchanged. When that check fails the out parameter is left untouched, so callers set it
// beforehand.
int32_t hostRead(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  if (file == nullptr || file->read == nullptr) return kHostError;
  return file->read(file, buffer, wanted, got);
}

// Takes whence before offset, the reverse of VwBlockSeek.
int32_t hostSeek(BlockFile *file, uint32_t whence, int32_t offset) {
  if (file == nullptr || file->seek == nullptr) return kHostError;
  return file->seek(file, whence, offset);
}

int32_t hostTell(BlockFile *file, uint32_t *position) {
  if (file == nullptr || file->tell == nullptr) return kHostError;
  return file->tell(file, position);
}

int32_t hostClose(BlockFile *file) {
  if (file == nullptr || file->close == nullptr) return kHostError;
  return file->close(file);
}

int32_t hostOpen(BlockFile *from, BlockFile **opened, int32_t kind, const void *what) {
  constexpr int32_t kOpenConstant = 1;
  if (from == nullptr || from->open == nullptr) return kHostError;
  // Both kinds of open pass the same fourth argument.
  return from->open(opened, kind, what, kOpenConstant);
}

}  // namespace samna::input
