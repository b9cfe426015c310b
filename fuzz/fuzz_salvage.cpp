// SPDX-License-Identifier: BSD-2-Clause
// Salvage on hostile files: the repaired view built in both modes over the input and read
// through the filter.
//
// Input: the file. Checked: the view stays within the 32768 blocks the format can number; every
// block it reads that is not one of its own holds the file's bytes at the file's offset; every
// repair is of kind "salvage" with an offset inside those blocks; the core's walk of the view's
// chain gives the filter's sam_getbyte stream byte for byte; the filter reads the whole view in
// one read call under the checking host.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "checking_host.h"
#include "info/block_walk.h"
#include "salvage/salvage.h"
#include "samna/samna.h"
#include "samna_host/memory_block.h"

namespace {

using samna::convert::salvage::Mode;
using samna::convert::salvage::RepairedView;

constexpr uint64_t kBlock = 512;
constexpr uint64_t kMostBlocks = 32768;

std::vector<uint8_t> viewBytes(RepairedView &view) {
  std::vector<uint8_t> out(view.size());
  BlockFile *f = view.file();
  SAMNA_FUZZ_CHECK(f->seek(f, VW_SEEK_SET, 0) == 0);
  uint32_t got = 0;
  SAMNA_FUZZ_CHECK(f->read(f, out.data(), static_cast<uint32_t>(out.size()), &got) == 0);
  SAMNA_FUZZ_CHECK(got == out.size());
  return out;
}

void checkBlocks(RepairedView &view, const uint8_t *data, size_t size) {
  SAMNA_FUZZ_CHECK(view.size() % kBlock == 0 && view.size() <= kMostBlocks * kBlock);
  const std::vector<uint8_t> bytes = viewBytes(view);
  for (uint64_t b = 0; b * kBlock < bytes.size(); ++b) {
    if (view.synthetic(static_cast<uint32_t>(b))) {
      SAMNA_FUZZ_CHECK(!view.startsAfterGap(static_cast<uint32_t>(b)));
      continue;
    }
    // The file's own blocks, or zeros where the view reads nothing.
    const uint8_t *at = bytes.data() + b * kBlock;
    const bool zeros = std::all_of(at, at + kBlock, [](uint8_t x) { return x == 0; });
    SAMNA_FUZZ_CHECK(zeros || ((b + 1) * kBlock <= size && std::memcmp(at, data + b * kBlock, kBlock) == 0));
  }
  for (const samna::convert::Warning &w : view.repairs().items) {
    SAMNA_FUZZ_CHECK(w.kind == "salvage" && !w.message.empty());
    SAMNA_FUZZ_CHECK(w.fileOffset >= 0 && static_cast<uint64_t>(w.fileOffset) < kMostBlocks * kBlock);
  }
}

// The core's walk and the filter's reader over the view, until both end.
void compareWalk(RepairedView &view) {
  samna::convert::info::BlockWalk walk(view.fileOver(view.file()), view.size());
  SamProc *context = VwAllocProc();
  CharFile *charFile = nullptr;
  VwLocalUp(view.file(), &charFile, context);
  SAMNA_FUZZ_CHECK(charFile != nullptr);
  FileInfo info{};
  VwStreamOpen(charFile, 0, 0, &info, context);
  for (;;) {
    const int32_t expected = sam_getbyte(charFile, context);
    const int32_t got = walk.next();
    SAMNA_FUZZ_CHECK(got == expected || walk.limited());
    if (expected < 0 || walk.limited()) break;
  }
  BlockFile *back = nullptr;
  VwLocalDown(charFile, &back, context);
  VwFreeProc(context);
}

void readThrough(RepairedView &view) {
  samna::fuzz::CheckingHost host(false);
  SamProc *context = VwAllocProc();
  CharFile *charFile = nullptr;
  VwLocalUp(view.file(), &charFile, context);
  SAMNA_FUZZ_CHECK(charFile != nullptr);
  host.install(context);
  FileInfo info{};
  SAMNA_FUZZ_CHECK(VwStreamOpen(charFile, 0, 0, &info, context) == 0);
  SAMNA_FUZZ_CHECK(VwStreamSection(charFile, context) == 0);
  uint8_t save[24];
  VwGetData(save, context);
  host.beginRead(save);
  host.endRead(VwStreamRead(charFile, context));
  BlockFile *back = nullptr;
  VwStreamClose(charFile, context);
  VwLocalDown(charFile, &back, context);
  VwFreeProc(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (const Mode mode : {Mode::kChain, Mode::kAll}) {
    samna::host::MemoryFile file(std::vector<uint8_t>(data, data + size));
    const std::unique_ptr<RepairedView> view = RepairedView::build(file.file(), size, mode);
    if (view == nullptr) continue;
    checkBlocks(*view, data, size);
    compareWalk(*view);
    readThrough(*view);
  }
  return 0;
}
