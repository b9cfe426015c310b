// SPDX-License-Identifier: BSD-2-Clause
// Documents whose lines start and end at every offset around block and buffer boundaries: the
// same run of lines in both variants, after a stretch of stray bytes of every length.
#pragma once

#include <cstdint>
#include <vector>

#include "samna_writer/container.h"

namespace samna::test {

// Text and pairs lines of many lengths (0 to 700 characters), every character code among them,
// attribute runs (of length 0 too), paragraph ends and line cuts, after `lead` stray bytes.
writer::Records boundaryDocument(uint32_t lead);

// The same document as a file: blocks in file order (shuffle 0) or shuffled with that seed.
std::vector<uint8_t> boundaryFile(uint32_t lead, uint32_t shuffle);

}  // namespace samna::test
