// SPDX-License-Identifier: BSD-2-Clause
// Calls into a host BlockFile. A missing file or a null operation slot answers as the host's
// error would, so a half-built BlockFile can never make the filter jump through null.
#pragma once

#include <cstdint>

#include "samna/samna.h"

namespace samna::input {

inline constexpr int32_t kHostOk = 0;
inline constexpr int32_t kHostError = -1;

int32_t hostRead(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
int32_t hostSeek(BlockFile *file, uint32_t whence, int32_t offset);
int32_t hostTell(BlockFile *file, uint32_t *position);
int32_t hostClose(BlockFile *file);
int32_t hostOpen(BlockFile *from, BlockFile **opened, int32_t kind, const void *what);

}  // namespace samna::input
