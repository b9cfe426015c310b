// SPDX-License-Identifier: BSD-2-Clause
// A host whose output routines do almost nothing: they count what they are given, so that a
// measurement shows the filter's own cost. It reads a document held in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "counting_host.h"
#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace samna::bench {

// Installs the counting output routines and user words in `context`.
void installQuietHost(SamProc *context, OutputCounts *counts);

// One document opened as a host opens it, with the counting output routines installed.
class QuietReader {
 public:
  explicit QuietReader(std::vector<uint8_t> file);
  ~QuietReader();
  QuietReader(const QuietReader &) = delete;
  QuietReader &operator=(const QuietReader &) = delete;

  void open();                        // VwStreamOpen from the file's start, then VwStreamSection
  uint32_t readToEnd();               // VwStreamRead until the document ends; gives the calls made
  void record(SamSave &save);         // VwStreamTell, then VwGetData
  void restore(const SamSave &save);  // VwSetData, then VwStreamSeek

  host::MemoryFile memory;
  OutputCounts counts;
  SamProc *context = nullptr;
  CharFile *charFile = nullptr;
};

}  // namespace samna::bench
