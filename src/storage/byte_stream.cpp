// The logical byte stream: the data blocks in the order of the index, block change after the
// 512th byte of each.
#include "input/charfile.h"
#include "storage/layout.h"

extern "C" int32_t sam_getbyte(CharFile *f, SamProc *context) {
  const int32_t byte = VwCharGet(f);
  int16_t &offset = context->data.save.blockOffset;
  offset = static_cast<int16_t>(static_cast<uint16_t>(offset) + 1u);
  if (offset == static_cast<int16_t>(samna::storage::kBlockSize) && byte >= 0) {
    nxtblk(f, context);
    offset = 0;
  }
  return byte;
}

extern "C" int32_t sam_getint(CharFile *f, SamProc *context) {
  const int32_t low = sam_getbyte(f, context);
  const int32_t high = sam_getbyte(f, context);
  return samna::storage::combineWord(low, high);
}
