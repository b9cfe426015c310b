// SPDX-License-Identifier: BSD-2-Clause
// Opening a document: the initial reading state, the host's FileInfo, the first data block.
#include <cstring>

#include "input/charfile.h"
#include "interface/output.h"
#include "storage/layout.h"

namespace {

constexpr uint16_t kFileFlags = 1;
constexpr uint8_t kInitialRight = 75;

void fillFileInfo(FileInfo *info) {
  const OverlayEntry &self = VwSamOverlayId[0];
  info->fileType = self.typeId;
  info->fileFlags = kFileFlags;
  // The size of the destination sets the count, so displayName must supply at least that many
  // bytes.
  std::memcpy(info->fileName, self.displayName, sizeof info->fileName);
}

}  // namespace

extern "C" int32_t VwStreamOpen(CharFile *f, int32_t /*second*/, int32_t /*third*/, FileInfo *info, SamProc *context) {
  SamData &d = context->data;
  // Zeroing also clears bodyStarted, so scanLine passes over text lines until a body start record
  // arrives.
  std::memset(&d, 0, sizeof d);
  if (info != nullptr) fillFileInfo(info);
  // applyRuler compares against this, so a first ruler with margins 0 and 75 reports no margin
  // change.
  d.save.curRight = kInitialRight;
  d.pageFirstLine = 1;
  samna::storage::loadIndex(f, context);
  samna::storage::nextBlock(f, context);
  d.save.flags = 0;
  // Offset within the 512-byte block, as VwStreamSeek derives it: position 1030 gives 6.
  d.save.blockOffset = static_cast<int16_t>(samna::input::charTell(f) % samna::storage::kBlockSize);
  return 0;
}

extern "C" int32_t VwStreamSection(CharFile * /*f*/, SamProc *context) {
  samna::out::soSection(context);
  return 0;
}
