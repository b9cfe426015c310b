// SPDX-License-Identifier: BSD-2-Clause
// The per-byte path: sam_getbyte over the whole logical stream of a large document, with its
// data blocks in file order and shuffled over the file.
#include <benchmark/benchmark.h>

#include "samna_writer/container.h"
#include "support/prose.h"
#include "support/quiet_host.h"

namespace samna::bench {
namespace {

constexpr size_t kLogicalBytes = 8u << 20;

const writer::Records &largeText() {
  static const writer::Records records = proseDocument(kLogicalBytes, Variant::kMixed);
  return records;
}

void readEveryByte(benchmark::State &state, uint32_t shuffleSeed) {
  const writer::Records &records = largeText();
  QuietReader reader(writer::pack(records.bytes(), {.seed = shuffleSeed}).file);
  const size_t length = records.size();
  for (auto _ : state) {
    reader.open();
    int64_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += sam_getbyte(reader.charFile, reader.context);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void BM_ByteStreamInFileOrder(benchmark::State &state) { readEveryByte(state, 0); }
void BM_ByteStreamShuffled(benchmark::State &state) { readEveryByte(state, 1987); }

BENCHMARK(BM_ByteStreamInFileOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByteStreamShuffled)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace samna::bench
