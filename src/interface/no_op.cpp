// SPDX-License-Identifier: BSD-2-Clause
// Routines of the interface that do nothing.
#include "samna/samna.h"

extern "C" int32_t SODummy(void) { return 0; }

// The CharFile is released by VwLocalDown and the file closed by the host.
extern "C" void VwStreamClose(CharFile *, SamProc *) {}

extern "C" void VwStreamReadRecord(void *, void *, void *) {}

extern "C" void VwDoSpecial(void *, void *, void *, void *, void *, void *) {}

extern "C" void VwGetSectionData(void *, void *) {}

extern "C" void VwSetSectionData(void *, void *) {}
