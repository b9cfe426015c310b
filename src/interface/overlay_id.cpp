// SPDX-License-Identifier: BSD-2-Clause
// VwSamOverlayId: the filter's identity, read directly by hosts.
#include "samna/samna.h"

extern "C" const OverlayEntry VwSamOverlayId[10] = {
    {1011, 120, "Samna"},
};

static_assert(sizeof(VwSamOverlayId) == 440, "ten 44-byte entries, the rest zero");
