// SPDX-License-Identifier: BSD-2-Clause
#include "quiet_host.h"

namespace samna::bench {

void installQuietHost(SamProc *context, OutputCounts *counts) {
  // Passes the routines linked into the program, where LoadedReader passes those found by dlsym.
  installCounting(&VwSetUser, &VwSetSoRtn, context, counts);
}

QuietReader::QuietReader(std::vector<uint8_t> file) : memory(std::move(file)) {
  context = VwAllocProc();
  VwLocalUp(memory.file(), &charFile, context);
  installQuietHost(context, &counts);
}

QuietReader::~QuietReader() {
  BlockFile *file = nullptr;
  VwStreamClose(charFile, context);
  VwLocalDown(charFile, &file, context);
  VwFreeProc(context);
}

void QuietReader::open() {
  VwCharSeek(charFile, 0, VW_SEEK_SET);
  // Without this, readToEnd() would make no call on a second pass. The other counts run on from
  // one open to the next.
  counts.ended = false;
  FileInfo info{};
  VwStreamOpen(charFile, 0, 0, &info, context);
  VwStreamSection(charFile, context);
}

uint32_t QuietReader::readToEnd() {
  uint32_t calls = 0;
  while (!counts.ended) {
    ++calls;
    // A call that returns nonzero also ends the loop, and is counted.
    if (VwStreamRead(charFile, context) != 0) break;
  }
  return calls;
}

void QuietReader::record(SamSave &save) {
  // Puts the position into the context before VwGetData copies it out; restore() goes the opposite
  // way.
  VwStreamTell(charFile, context);
  VwGetData(&save, context);
}

void QuietReader::restore(const SamSave &save) {
  VwSetData(&save, context);
  VwStreamSeek(charFile, context);
}

}  // namespace samna::bench
