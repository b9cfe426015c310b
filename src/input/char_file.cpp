// Creating and releasing a CharFile over a host BlockFile.
#include <cstdlib>

#include "input/charfile.h"

extern "C" CharFile *VwBlockToChar(BlockFile *file) {
  auto *f = static_cast<CharFile *>(std::calloc(1, sizeof(CharFile)));
  if (f == nullptr) return nullptr;
  f->next = f->buf;
  f->blockFile = file;
  return f;
}

extern "C" BlockFile *VwCharToBlock(CharFile *f) {
  BlockFile *file = f->blockFile;
  std::free(f);
  return file;
}
