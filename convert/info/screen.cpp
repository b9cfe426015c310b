// SPDX-License-Identifier: BSD-2-Clause
#include "info/screen.h"

#include "info/file_bytes.h"
#include "info/format.h"

namespace samna::convert {

// The size, the signature, a used entry of IndexPage 0 whose block begins inside the file, and a
// record marker where the stream begins: at the first used entry's block, or after the
// IndexBlock when IndexPage 0 uses none.
Confidence screenFile(BlockFile *file, uint64_t fileSize) {
  using namespace info;
  if (fileSize < kBlockSize) return Confidence::kNo;
  FileBytes bytes(file, fileSize);
  if (bytes.at(0) != kSignature[0] || bytes.at(1) != kSignature[1]) return Confidence::kNo;
  int64_t first = -1;
  bool inside = false;
  for (int i = 0; i < kIndexEntries; ++i) {
    const uint64_t at = 2 * kIndexHeaderWords + 2 * static_cast<uint64_t>(i);
    const int16_t block = combineWord(bytes.at(at), bytes.at(at + 1));
    if (block <= 0) continue;
    const uint64_t start = uint64_t(block) * kBlockSize;
    if (first < 0) first = static_cast<int64_t>(start);
    if (start < fileSize) inside = true;
  }
  if (!inside) return Confidence::kNo;
  const uint64_t streamStart = first >= 0 ? static_cast<uint64_t>(first) : kBlockSize;
  return bytes.at(streamStart) == kMarker ? Confidence::kProbably : Confidence::kNo;
}

}  // namespace samna::convert
