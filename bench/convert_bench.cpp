// SPDX-License-Identifier: BSD-2-Clause
// Whole documents converted by a host whose output routines do almost nothing: in one read
// call, and in paragraph steps (the host stopping at every paragraph break).
#include <benchmark/benchmark.h>

#include "samna_writer/container.h"
#include "support/prose.h"
#include "support/quiet_host.h"

namespace samna::bench {
namespace {

// Size asked of proseDocument for each variant, 4 * 1048576 = 4194304 bytes.
constexpr size_t kLogicalBytes = 4u << 20;

// All three documents are function-local statics, so the first call builds every one, whichever
// variant it asks for. convert calls this ahead of its timed loop, which keeps the building out of
// the measurement.
const writer::Records &document(Variant variant) {
  static const writer::Records text = proseDocument(kLogicalBytes, Variant::kText, 11);
  static const writer::Records pairs = proseDocument(kLogicalBytes, Variant::kPairs, 12);
  static const writer::Records mixed = proseDocument(kLogicalBytes, Variant::kMixed, 13);
  switch (variant) {
    case Variant::kText: return text;
    case Variant::kPairs: return pairs;
    case Variant::kMixed: break;
  }
  return mixed;
}

void convert(benchmark::State &state, Variant variant, uint32_t stopEvery) {
  const writer::Records &records = document(variant);
  QuietReader reader(writer::pack(records.bytes()).file);
  reader.counts.stopEvery = stopEvery;
  uint32_t calls = 0;
  for (auto _ : state) {
    reader.open();
    calls = reader.readToEnd();
  }
  if (!reader.counts.ended) state.SkipWithError("the document did not end");
  // Throughput is in bytes of the logical stream, taken from the records themselves, and not in
  // bytes of the packed file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records.size()));
  state.counters["read_calls"] = calls;
  // The paragraph count runs on through the iterations, so dividing by them gives the breaks of
  // one conversion.
  state.counters["paragraphs"] =
      static_cast<double>(reader.counts.paragraphs) / static_cast<double>(state.iterations());
}

void BM_ConvertTextLines(benchmark::State &state) { convert(state, Variant::kText, 0); }
void BM_ConvertPairsLines(benchmark::State &state) { convert(state, Variant::kPairs, 0); }
void BM_ConvertMixed(benchmark::State &state) { convert(state, Variant::kMixed, 0); }
// A stopEvery of 1 ends a read call at each paragraph break, so read_calls grows with the
// paragraphs; the 0 of the other three never asks for a stop.
void BM_ConvertMixedParagraphSteps(benchmark::State &state) { convert(state, Variant::kMixed, 1); }

BENCHMARK(BM_ConvertTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPairsLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMixedParagraphSteps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace samna::bench
