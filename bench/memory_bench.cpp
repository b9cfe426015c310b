// SPDX-License-Identifier: BSD-2-Clause
// The filter's heap use per open document. Every allocation made from VwAllocProc to VwFreeProc
// is counted by the program's malloc interposer, for documents from an empty file to 64 MiB of
// logical stream, read whole in one call or paragraph by paragraph. The figure is the same for
// every document: the context block and the character buffer, and nothing that grows with the
// document.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "samna_writer/container.h"
#include "support/counting_malloc.h"
#include "support/long_document.h"
#include "support/quiet_host.h"

namespace samna::bench {
namespace {

// Documents by size: 0 an empty file, 1 one short paragraph, else that many KiB of logical stream.
struct Document {
  std::unique_ptr<host::MemoryFile> memory;
  uint64_t logicalBytes = 0;
};

Document build(int64_t kib) {
  if (kib == 0) return {std::make_unique<host::MemoryFile>(), 0};
  if (kib == 1) {
    const writer::Records records = proseDocument(200, Variant::kMixed, 3);
    return {std::make_unique<host::MemoryFile>(writer::pack(records.bytes()).file), records.size()};
  }
  LongDocument long_ = longDocument(static_cast<uint64_t>(kib) << 10);
  return {std::make_unique<host::MemoryFile>(std::move(long_.file)), long_.logicalBytes};
}

Document &document(int64_t kib) {
  static std::map<int64_t, Document> built;
  auto found = built.find(kib);
  if (found == built.end()) found = built.emplace(kib, build(kib)).first;
  return found->second;
}

struct Lifetime {
  HeapFigures afterOpen;
  HeapFigures afterRead;
  HeapFigures atEnd;
  OutputCounts counts;
};

// One document from VwAllocProc to VwFreeProc, as a host drives it, with counting on throughout.
Lifetime readOnce(host::MemoryFile &memory, bool paragraphSteps) {
  Lifetime life{};
  memory.position = 0;
  life.counts.stopEvery = paragraphSteps ? 1 : 0;
  heapCountStart();
  SamProc *context = VwAllocProc();
  CharFile *charFile = nullptr;
  VwLocalUp(memory.file(), &charFile, context);
  installQuietHost(context, &life.counts);
  FileInfo info{};
  VwStreamOpen(charFile, 0, 0, &info, context);
  VwStreamSection(charFile, context);
  life.afterOpen = heapCountNow();
  while (!life.counts.ended && VwStreamRead(charFile, context) == 0) {
  }
  life.afterRead = heapCountNow();
  BlockFile *file = nullptr;
  VwStreamClose(charFile, context);
  VwLocalDown(charFile, &file, context);
  VwFreeProc(context);
  life.atEnd = heapCountStop();
  return life;
}

void BM_HeapPerDocument(benchmark::State &state) {
  Document &doc = document(state.range(0));
  const bool paragraphSteps = state.range(1) != 0;
  Lifetime life{};
  for (auto _ : state) life = readOnce(*doc.memory, paragraphSteps);
  if (!life.counts.ended) state.SkipWithError("the document did not end");
  if (life.atEnd.untracked != 0) state.SkipWithError("more live blocks than the interposer tracks");
  state.counters["logical_bytes"] = static_cast<double>(doc.logicalBytes);
  state.counters["sizeof_SamProc"] = sizeof(SamProc);
  state.counters["sizeof_CharFile"] = sizeof(CharFile);
  state.counters["heap_after_open"] = static_cast<double>(life.afterOpen.liveBytes);
  state.counters["heap_after_read"] = static_cast<double>(life.afterRead.liveBytes);
  state.counters["heap_peak"] = static_cast<double>(life.atEnd.peakBytes);
  state.counters["allocations"] = static_cast<double>(life.atEnd.allocations);
  state.counters["frees"] = static_cast<double>(life.atEnd.releases);
  state.counters["heap_left"] = static_cast<double>(life.atEnd.liveBytes);
  state.counters["paragraphs"] = static_cast<double>(life.counts.paragraphs);
  // The figures exactly, since counters are shown rounded.
  state.SetLabel("SamProc " + std::to_string(sizeof(SamProc)) + " + CharFile " + std::to_string(sizeof(CharFile)) +
                 " = " + std::to_string(sizeof(SamProc) + sizeof(CharFile)) + " B; peak " +
                 std::to_string(life.atEnd.peakBytes) + " B in " + std::to_string(life.atEnd.allocations) +
                 " blocks, " + std::to_string(life.atEnd.liveBytes) + " B left");
}

// KiB of logical stream (0: empty file, 1: one paragraph) and the reading mode (0: one call
// with the host never stopping, 1: one call per paragraph).
BENCHMARK(BM_HeapPerDocument)
    ->ArgNames({"kib", "steps"})
    ->ArgsProduct({{0, 1, 64, 1024, 16 << 10, 64 << 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace samna::bench
