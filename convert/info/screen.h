// SPDX-License-Identifier: BSD-2-Clause
// The checks that decide that a file is no Samna document, made from its first block and the
// first byte of its stream alone: what a folder walk needs before it plans outputs, long before
// the whole walk of the file runs inside its conversion.
#pragma once

#include <cstdint>

#include "info/info.h"
#include "samna/samna.h"

namespace samna::convert {

// kNo when the file fails a check that makes it no Samna document (as inspect() would rate it);
// else kProbably: only the whole walk can say yes.
Confidence screenFile(BlockFile *file, uint64_t fileSize);

}  // namespace samna::convert
