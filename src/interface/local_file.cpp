// SPDX-License-Identifier: BSD-2-Clause
// Wrapping the host's BlockFile into the document's CharFile, and handing it back.
#include "input/charfile.h"
#include "interface/output.h"

extern "C" void VwLocalUp(BlockFile *file, CharFile **charFile, SamProc *context) {
  *charFile = samna::input::wrapBlock(file);
  samna::out::resetTable(context);
}

extern "C" void VwLocalDown(CharFile *charFile, BlockFile **file, SamProc * /*context*/) {
  *file = charFile != nullptr ? samna::input::unwrapBlock(charFile) : nullptr;
}
