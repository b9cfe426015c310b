// SPDX-License-Identifier: BSD-2-Clause
// The filter as a host meets it: libsamna.so loaded with dlopen, a document of about 15 MB of
// prose in both line variants, its blocks shuffled over some 120 IndexPages. Every figure is in
// bytes of the file per second, beside the floor: the same file scanned through the same kind of
// BlockFile, 2048 bytes a read (bench/filter_speed prints them side by side). With
// $SAMNA_BENCH_BASELINE naming another build of the library, its reads are measured too, in the
// same process and the same rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/loaded_filter.h"
#include "support/prose.h"
#include "support/raw_scan.h"

namespace samna::bench {
namespace {

constexpr size_t kProseBytes = 15u << 20;
constexpr uint32_t kShuffleSeed = 1987;

const LoadedFilter &filter() {
  static const LoadedFilter loaded(benchLibrary());
  return loaded;
}

const LoadedFilter &baseline() {
  static const LoadedFilter loaded(std::getenv("SAMNA_BENCH_BASELINE"));
  return loaded;
}

const ProseFile &document() {
  static const ProseFile doc = shuffledProseFile(kProseBytes, kShuffleSeed);
  return doc;
}

void perFileByte(benchmark::State &state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().file.size()));
}

// sam_getbyte over the whole logical stream: the storage floor of every reader.
void BM_LoadedGetByte(benchmark::State &state) {
  LoadedReader reader(filter(), document().file, Installed::kEvery);
  for (auto _ : state) {
    reader.open();
    benchmark::DoNotOptimize(reader.sumBytes(document().logicalBytes));
  }
  perFileByte(state);
}

// The whole document in one VwStreamRead call.
void wholeRead(benchmark::State &state, const LoadedFilter &loaded, Installed which) {
  LoadedReader reader(loaded, document().file, which);
  for (auto _ : state) {
    reader.open();
    benchmark::DoNotOptimize(reader.readOnce());
  }
  if (!reader.counts.ended) state.SkipWithError("the document did not end in one read call");
  perFileByte(state);
}

void BM_LoadedWholeRead(benchmark::State &state) { wholeRead(state, filter(), Installed::kEvery); }
void BM_LoadedWholeReadCharBreak(benchmark::State &state) { wholeRead(state, filter(), Installed::kCharAndBreak); }
void BM_BaselineWholeRead(benchmark::State &state) { wholeRead(state, baseline(), Installed::kEvery); }
void BM_BaselineWholeReadCharBreak(benchmark::State &state) { wholeRead(state, baseline(), Installed::kCharAndBreak); }

void BM_RawScan(benchmark::State &state) {
  host::MemoryFile memory(document().file);
  for (auto _ : state) benchmark::DoNotOptimize(rawScan(memory.file()));
  perFileByte(state);
}

double smallest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

void fixed(benchmark::internal::Benchmark *b) {
  b->Unit(benchmark::kMillisecond)
      ->Repetitions(7)
      ->ComputeStatistics("min", smallest)
      ->ComputeStatistics("max", largest)
      ->UseRealTime();
}

BENCHMARK(BM_RawScan)->Apply(fixed);
BENCHMARK(BM_LoadedGetByte)->Apply(fixed);
BENCHMARK(BM_LoadedWholeRead)->Apply(fixed);
BENCHMARK(BM_LoadedWholeReadCharBreak)->Apply(fixed);

const bool kBaselineMeasured = [] {
  const char *path = std::getenv("SAMNA_BENCH_BASELINE");
  if (path == nullptr || path[0] == '\0') return false;
  benchmark::RegisterBenchmark("BM_BaselineWholeRead", BM_BaselineWholeRead)->Apply(fixed);
  benchmark::RegisterBenchmark("BM_BaselineWholeReadCharBreak", BM_BaselineWholeReadCharBreak)->Apply(fixed);
  return true;
}();

}  // namespace
}  // namespace samna::bench
