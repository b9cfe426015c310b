// SPDX-License-Identifier: BSD-2-Clause
// A malloc interposer for the memory benchmark: while counting is on, every allocation and
// release the process makes through malloc, calloc, realloc, the aligned allocators and free is
// counted, and the bytes of each block still held are tracked by pointer. Linked only into a
// benchmark program of its own, so that no other measurement pays for it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HeapFigures {
  uint64_t allocations;     // successful malloc, calloc, realloc and aligned allocations
  uint64_t releases;        // free or realloc of a block allocated while counting
  uint64_t requestedBytes;  // bytes asked for, all allocations added up
  uint64_t liveBytes;       // bytes of the counted blocks not yet released
  uint64_t peakBytes;       // the highest liveBytes seen
  uint64_t untracked;       // counted blocks beyond the tracking table (figures then incomplete)
} HeapFigures;

// Clears the figures and starts counting.
void heapCountStart(void);
// The figures so far; counting goes on.
HeapFigures heapCountNow(void);
// Stops counting and gives the figures.
HeapFigures heapCountStop(void);

#ifdef __cplusplus
}
#endif
