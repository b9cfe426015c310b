// SPDX-License-Identifier: BSD-2-Clause
// The wording of salvage's repairs: each a warning of kind "salvage" about a block, given by its
// number and at its file offset.
#pragma once

#include <cstdint>
#include <string>

#include "salvage/record_layout.h"

namespace samna::convert::salvage {

inline constexpr const char *kSalvage = "salvage";

inline std::string blockWords(uint32_t block) { return "block " + std::to_string(block); }
inline int64_t offsetOf(uint32_t block) { return static_cast<int64_t>(block) * kBlockSize; }

}  // namespace samna::convert::salvage
