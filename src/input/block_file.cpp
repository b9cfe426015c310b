// SPDX-License-Identifier: BSD-2-Clause
// Plain routines over a host BlockFile.
#include "input/block_calls.h"

using namespace samna::input;

// These exported routines reduce the host's result to 0 or -1, except that a tell gives the
// position and a close gives 0 whatever the host answered.
extern "C" int32_t VwBlockRead(BlockFile *file, void *buffer, uint16_t size, uint16_t *count) {
  // Stays 0 when hostRead refuses the call, so *count is still defined.
  uint32_t got = 0;
  const int32_t result = hostRead(file, buffer, size, &got);
  *count = static_cast<uint16_t>(got);
  return result == kHostOk ? 0 : -1;
}

extern "C" int32_t VwBlockSeek(BlockFile *file, int32_t offset, uint16_t whence) {
  return hostSeek(file, whence, offset) == kHostOk ? 0 : -1;
}

extern "C" int32_t VwBlockTell(BlockFile *file) {
  uint32_t position = 0;
  if (hostTell(file, &position) != kHostOk) return -1;
  return static_cast<int32_t>(position);
}

extern "C" int32_t VwBlockClose(BlockFile *file) {
  hostClose(file);
  return 0;
}
