// SPDX-License-Identifier: BSD-2-Clause
#include "raw_scan.h"

namespace samna::bench {

uint64_t rawScan(BlockFile *file) {
  uint8_t buffer[kRawScanRead];
  uint64_t sum = 0;
  file->seek(file, VW_SEEK_SET, 0);
  for (;;) {
    uint32_t got = 0;
    // A short read doesn't end the scan, only an empty or failed one; after a failure the sum
    // covers the bytes read so far.
    if (file->read(file, buffer, kRawScanRead, &got) != 0 || got == 0) break;
    for (uint32_t i = 0; i < got; ++i) sum += buffer[i];
  }
  return sum;
}

}  // namespace samna::bench
