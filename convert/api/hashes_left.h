// SPDX-License-Identifier: BSD-2-Clause
// For a caller built with the core (the web build's bridge): a converter that leaves the SHA-256
// of its inputs and outputs to that caller, which hashes later and only what it needs. Its
// results carry kHashLeftToCaller (report/sha256.h) where the digests would stand.
#pragma once

#include "samna/convert.h"

namespace samna::convert {

void leaveHashesToCaller(samna_converter *converter);

}  // namespace samna::convert
