// SPDX-License-Identifier: BSD-2-Clause
// Returning to recorded positions on other IndexPages: each step restores a position on page 0
// and then one on a later page, and reads one paragraph from each.
#include <benchmark/benchmark.h>

#include <vector>

#include "samna_writer/container.h"
#include "support/prose.h"
#include "support/quiet_host.h"

namespace samna::bench {
namespace {

constexpr size_t kLogicalBytes = 5u << 20;  // 41 IndexPages

// A position at a paragraph stop, and what reading the next paragraph from it gives.
struct Stop {
  SamSave save;
  int16_t page;
  uint64_t logical;  // logical stream offset (blocks in file order, no empty entries)
  uint64_t chars;    // characters the next paragraph gives
};

uint64_t logicalOffset(const SamData &d) {
  const auto block = static_cast<uint64_t>(d.page) * writer::kEntriesPerPage + static_cast<uint64_t>(d.save.slot) - 1;
  return block * writer::kBlockSize + static_cast<uint64_t>(d.save.blockOffset);
}

// Reads the document paragraph by paragraph, recording a position at every stop.
std::vector<Stop> stops(QuietReader &reader) {
  std::vector<Stop> all;
  reader.open();
  while (!reader.counts.ended) {
    Stop stop{};
    reader.record(stop.save);
    stop.page = reader.context->data.page;
    stop.logical = logicalOffset(reader.context->data);
    const uint64_t before = reader.counts.chars;
    VwStreamRead(reader.charFile, reader.context);
    stop.chars = reader.counts.chars - before;
    all.push_back(stop);
  }
  return all;
}

const Stop &firstOnPage(const std::vector<Stop> &all, int16_t page) {
  for (const Stop &s : all) {
    if (s.page == page) return s;
  }
  return all.back();
}

// Restores `stop` and reads one paragraph; the bytes read, or 0 when the paragraph differed.
uint64_t revisit(QuietReader &reader, const Stop &stop, const std::vector<Stop> &all, size_t i) {
  const uint64_t before = reader.counts.chars;
  reader.restore(stop.save);
  VwStreamRead(reader.charFile, reader.context);
  if (reader.counts.chars - before != stop.chars) return 0;
  return i + 1 < all.size() ? all[i + 1].logical - stop.logical : 0;
}

void BM_RestoreAcrossPages(benchmark::State &state) {
  static const writer::Records records = proseDocument(kLogicalBytes, Variant::kMixed, 5);
  QuietReader reader(writer::pack(records.bytes()).file);
  reader.counts.stopEvery = 1;
  const std::vector<Stop> all = stops(reader);
  const auto page = static_cast<int16_t>(state.range(0));
  const Stop &near = all.front();
  const Stop &far = firstOnPage(all, page);
  const size_t nearAt = 0;
  const auto farAt = static_cast<size_t>(&far - all.data());
  uint64_t bytes = 0;
  for (auto _ : state) {
    const uint64_t a = revisit(reader, near, all, nearAt);
    const uint64_t b = revisit(reader, far, all, farAt);
    if (a == 0 || b == 0) {
      state.SkipWithError("a restored position gave another paragraph");
      break;
    }
    bytes += a + b;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2));
  state.counters["far_page"] = far.page;
}

BENCHMARK(BM_RestoreAcrossPages)->Arg(1)->Arg(10)->Arg(40);

}  // namespace
}  // namespace samna::bench
