// SPDX-License-Identifier: BSD-2-Clause
// Creating and releasing a CharFile over a host BlockFile.
#include <cstdlib>

#include "input/charfile.h"

namespace samna::input {

CharFile *wrapBlock(BlockFile *file) {
  auto *f = static_cast<CharFile *>(std::calloc(1, sizeof(CharFile)));
  if (f == nullptr) return nullptr;
  f->next = f->buf;
  f->blockFile = file;
  return f;
}

BlockFile *unwrapBlock(CharFile *f) {
  BlockFile *file = f->blockFile;
  std::free(f);
  return file;
}

}  // namespace samna::input

extern "C" CharFile *VwBlockToChar(BlockFile *file) { return samna::input::wrapBlock(file); }

extern "C" BlockFile *VwCharToBlock(CharFile *f) { return samna::input::unwrapBlock(f); }
