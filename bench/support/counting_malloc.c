// SPDX-License-Identifier: BSD-2-Clause
// The allocator entry points of the process, forwarded to the C library's own and counted while
// counting is on. The program is single-threaded while it counts.
#include "counting_malloc.h"

#include <errno.h>
#include <malloc.h>
#include <stdbool.h>
#include <stdlib.h>

// The C library's own allocator under its exported names, which the counting one forwards to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *block, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void *block);
// NOLINTEND(bugprone-reserved-identifier)

enum { kTracked = 1024 };

typedef struct Block {
  void *at;
  size_t size;
} Block;

// Starts out false, so allocations made before the first heapCountStart are forwarded without
// being noted.
static bool counting;
static HeapFigures figures;
// A fixed table, since a growing one would have to call the very allocator it is counting. A slot
// whose address is NULL is free.
static Block blocks[kTracked];

// Takes the first free slot. When all 1024 are in use the block still adds to allocations and
// requestedBytes, but not to the live or peak bytes; untracked records that.
static void noteAllocation(void *at, size_t size) {
  if (!counting || at == NULL) return;
  ++figures.allocations;
  figures.requestedBytes += size;
  for (int i = 0; i < kTracked; ++i) {
    if (blocks[i].at != NULL) continue;
    blocks[i].at = at;
    blocks[i].size = size;
    figures.liveBytes += size;
    if (figures.liveBytes > figures.peakBytes) figures.peakBytes = figures.liveBytes;
    return;
  }
  ++figures.untracked;
}

// An address not in the table, such as a block from before counting began, changes no figure.
static void noteRelease(void *at) {
  if (!counting || at == NULL) return;
  for (int i = 0; i < kTracked; ++i) {
    if (blocks[i].at != at) continue;
    ++figures.releases;
    figures.liveBytes -= blocks[i].size;
    blocks[i].at = NULL;
    return;
  }
}

void heapCountStart(void) {
  counting = false;
  for (int i = 0; i < kTracked; ++i) blocks[i].at = NULL;
  figures = (HeapFigures){0};
  counting = true;
}

HeapFigures heapCountNow(void) { return figures; }

HeapFigures heapCountStop(void) {
  counting = false;
  return figures;
}

void *malloc(size_t size) {
  void *at = __libc_malloc(size);
  noteAllocation(at, size);
  return at;
}

void *calloc(size_t count, size_t size) {
  void *at = __libc_calloc(count, size);
  // If this product wraps around, the C library's calloc has already returned NULL, and
  // noteAllocation ignores that.
  noteAllocation(at, count * size);
  return at;
}

void *realloc(void *block, size_t size) {
  void *at = __libc_realloc(block, size);
  // A failed resize leaves the old block alive, so its entry stays; size 0 counts as a release.
  // The old entry goes before the new one is added because both may have the same address. Growing
  // 100 bytes to 300 thus moves the live bytes down 100, then up 300.
  if (at != NULL || size == 0) noteRelease(block);
  noteAllocation(at, size);
  return at;
}

void free(void *block) {
  noteRelease(block);
  __libc_free(block);
}

void *aligned_alloc(size_t alignment, size_t size) {
  void *at = __libc_memalign(alignment, size);
  noteAllocation(at, size);
  return at;
}

void *memalign(size_t alignment, size_t size) {
  void *at = __libc_memalign(alignment, size);
  noteAllocation(at, size);
  return at;
}

int posix_memalign(void **result, size_t alignment, size_t size) {
  // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
  // gives EINVAL. Errors are returned, with the caller's pointer left untouched.
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void *at = __libc_memalign(alignment, size);
  if (at == NULL) return ENOMEM;
  noteAllocation(at, size);
  *result = at;
  return 0;
}
