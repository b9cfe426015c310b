// SPDX-License-Identifier: BSD-2-Clause
// Whole conversions of documents from 1 MiB to 64 MiB of logical stream, so that the time per
// logical byte can be compared across sizes (bench/linear_time prints the table). The longer
// documents span hundreds of IndexPages, each listing the same data blocks again.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "support/long_document.h"
#include "support/quiet_host.h"

namespace samna::bench {
namespace {

struct Converted {
  std::unique_ptr<QuietReader> reader;
  uint64_t logicalBytes = 0;
  uint32_t indexPages = 0;
  uint64_t chars = 0;       // what a whole conversion delivers through SoChar
  uint64_t paragraphs = 0;  // paragraph breaks of the document
};

// The document of `mib` MiB, with its expected output counted once by a conversion that stops
// at every paragraph.
Converted &document(int64_t mib) {
  static std::map<int64_t, Converted> built;
  auto found = built.find(mib);
  if (found != built.end()) return found->second;
  LongDocument long_ = longDocument(static_cast<uint64_t>(mib) << 20);
  Converted doc{std::make_unique<QuietReader>(std::move(long_.file)), long_.logicalBytes, long_.indexPages};
  QuietReader &reader = *doc.reader;
  reader.counts.stopEvery = 1;
  reader.open();
  reader.readToEnd();
  doc.chars = reader.counts.ended ? reader.counts.chars : 0;
  doc.paragraphs = reader.counts.paragraphs;
  return built.emplace(mib, std::move(doc)).first->second;
}

// One whole conversion: a single read call from a host without SoBreak, which gets the whole
// document at once; or a read call per paragraph, the host stopping at every break.
void convertWhole(QuietReader &reader, bool paragraphSteps) {
  reader.open();
  if (!paragraphSteps) {
    VwStreamRead(reader.charFile, reader.context);
    return;
  }
  reader.readToEnd();
}

void BM_WholeDocument(benchmark::State &state) {
  Converted &doc = document(state.range(0));
  QuietReader &reader = *doc.reader;
  const bool paragraphSteps = state.range(1) != 0;
  reader.counts = {};
  reader.counts.stopEvery = paragraphSteps ? 1 : 0;
  if (!paragraphSteps) VwSetSoRtn(SO_BREAK, nullptr, reader.context);
  for (auto _ : state) {
    const uint64_t before = reader.counts.chars;
    convertWhole(reader, paragraphSteps);
    if (reader.counts.chars - before != doc.chars || doc.chars == 0) {
      state.SkipWithError("the conversion did not deliver the whole document");
      break;
    }
  }
  installQuietHost(reader.context, &reader.counts);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.logicalBytes));
  state.counters["logical_bytes"] = static_cast<double>(doc.logicalBytes);
  state.counters["paragraphs"] = static_cast<double>(doc.paragraphs);
  state.counters["index_pages"] = doc.indexPages;
}

// MiB of logical stream, and the reading mode (0: one read call, no SoBreak; 1: paragraph steps).
BENCHMARK(BM_WholeDocument)
    ->ArgNames({"mib", "steps"})
    ->ArgsProduct({{1, 4, 16, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace samna::bench
