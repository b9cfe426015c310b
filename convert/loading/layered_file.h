// SPDX-License-Identifier: BSD-2-Clause
// The core's own BlockFiles that read through another one (the image, the read guard, the
// repaired view of salvage) share one shape: the BlockFile operations, a tag that marks them,
// then the BlockFile beneath. Seeks and tells go straight to the file beneath; an open names no
// file it is made through, so a related open is made through the innermost file, and an open by
// name through the host's own file blocks. None of them closes the file beneath.
#pragma once

#include "samna/samna.h"

namespace samna::convert {

// The operations of a layer over `inner`: seek, tell and open passed on, close doing nothing,
// read to be set by the layer itself.
BlockFile layeredOps(BlockFile *inner);
// The tag every layer puts right after its operations.
const void *layerTag();
// The file beneath all layers.
BlockFile *innermost(BlockFile *file);

}  // namespace samna::convert
