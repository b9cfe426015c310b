// SPDX-License-Identifier: BSD-2-Clause
// One whole-document read through the loaded library and a counting host, for an instruction
// count: bench/instructions runs it under callgrind, collecting inside VwStreamRead only, and
// divides by the file's length, which this program prints.
#include <cstdio>

#include "support/loaded_filter.h"
#include "support/prose.h"

namespace {

constexpr size_t kProseBytes = 1200u * 1000u;  // about 1.2 MB of file
constexpr uint32_t kSeed = 1987;

}  // namespace

int main() {
  using namespace samna::bench;
  const LoadedFilter filter(benchLibrary());
  LoadedReader reader(filter, shuffledProseFile(kProseBytes, kSeed).file, Installed::kEvery);
  reader.open();
  const int32_t result = reader.readOnce();
  if (result != 0 || !reader.counts.ended) {
    std::fprintf(stderr, "count_read: the document did not end in one read call\n");
    return 1;
  }
  std::printf("file_bytes %zu\nchars %llu\n", reader.memory.bytes().size(),
              static_cast<unsigned long long>(reader.counts.chars));
  return 0;
}
