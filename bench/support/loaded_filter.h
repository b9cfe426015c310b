// SPDX-License-Identifier: BSD-2-Clause
// The filter's shared library loaded by path with dlopen, as a host loads it, and a document
// read through the routines found in it by name. Calls inside the library then take the paths
// a host's calls take, interposable symbols and all, which a static link would hide.
#pragma once

#include <cstdint>
#include <vector>

#include "counting_host.h"
#include "samna/samna.h"
#include "samna_host/memory_block.h"

namespace samna::bench {

// The library a benchmark loads: $SAMNA_BENCH_LIBRARY when set (another build of the filter, to
// compare with), else the one built beside the benchmark.
const char *benchLibrary();

class LoadedFilter {
 public:
  explicit LoadedFilter(const char *path);
  ~LoadedFilter();
  LoadedFilter(const LoadedFilter &) = delete;
  LoadedFilter &operator=(const LoadedFilter &) = delete;

  VwAllocProcRtn allocProc = nullptr;
  VwFreeProcRtn freeProc = nullptr;
  VwLocalUpRtn localUp = nullptr;
  VwLocalDownRtn localDown = nullptr;
  VwSetUserRtn setUser = nullptr;
  VwSetSoRtnRtn setRoutine = nullptr;
  VwStreamOpenRtn streamOpen = nullptr;
  VwStreamSectionRtn streamSection = nullptr;
  VwStreamReadRtn streamRead = nullptr;
  int32_t (*charSeek)(CharFile *, uint32_t, int16_t) = nullptr;
  int32_t (*getByte)(CharFile *, SamProc *) = nullptr;

 private:
  void *handle_;
};

// One document in memory, opened through a loaded filter, with counting output routines.
class LoadedReader {
 public:
  LoadedReader(const LoadedFilter &filter, std::vector<uint8_t> file, Installed which);
  ~LoadedReader();
  LoadedReader(const LoadedReader &) = delete;
  LoadedReader &operator=(const LoadedReader &) = delete;

  void open();                       // from the file's start: VwStreamOpen, then VwStreamSection
  int32_t readOnce();                // one VwStreamRead call
  int64_t sumBytes(uint64_t count);  // sam_getbyte `count` times

  const LoadedFilter &filter;
  host::MemoryFile memory;
  OutputCounts counts;
  SamProc *context = nullptr;
  CharFile *charFile = nullptr;
};

}  // namespace samna::bench
