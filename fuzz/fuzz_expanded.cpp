// SPDX-License-Identifier: BSD-2-Clause
// The converter core on documents far larger than the fuzzer's inputs: an input describes a
// document, and the description is expanded into a sparse file in memory (memfd): up to 4096
// IndexPages that list a few data blocks again and again, those blocks written by the fuzzer or
// made of a break-less line that switches an attribute at every character. Each input is
// converted in one format under a stream limit it chooses, so that relisted pages, huge
// paragraphs and toggles reach every renderer; run with -rss_limit_mb at the memory bound, so
// that a renderer or a layer of the core whose memory grows with the stream fails it.
//
// Input: byte 0 the format, byte 1 the generator (0: the fuzzer's blocks, 1: toggling pairs,
// 2: a line of codes without a paragraph end), bytes 2-3 the IndexPages (1 to 4096), byte 4 the
// stream limit in MiB (0: the default, else 1 to 16), byte 5 the blocks the pages list (1 to 8), then the
// fuzzer's bytes for those blocks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "samna/convert.h"
#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace {

using samna::writer::Bytes;
using samna::writer::Records;

constexpr size_t kHeader = 6;
constexpr uint32_t kMostPages = 4096;
constexpr uint32_t kMostBlocks = 8;

samna_converter *converter() {
  static samna_converter *c = [] {
    samna_converter *made = samna_converter_new(nullptr, nullptr);
    if (samna_converter_status(made) != SAMNA_OK) {
      std::fprintf(stderr, "fuzz_expanded: %s\n", samna_converter_error(made));
      std::abort();
    }
    return made;
  }();
  return c;
}

int discard(void *, const void *, size_t) { return 0; }

// The formats this target converts into: every one but those that run another program.
std::vector<int> formats() {
  std::vector<int> out;
  for (int f = 0; f < SAMNA_FORMAT_COUNT; ++f) {
    if (f != SAMNA_FORMAT_PDF) out.push_back(f);
  }
  return out;
}

// A block of records that fills its 512 bytes exactly: the records, then one the reader skips.
Bytes filled(Records records) {
  if (records.size() + 4 <= samna::writer::kBlockSize) {
    records.record(2, Bytes(samna::writer::kBlockSize - records.size() - 4, 'x'));
  }
  Bytes bytes = records.bytes();
  bytes.resize(samna::writer::kBlockSize, 0);
  return bytes;
}

// A pairs line of 240 characters, bold on every other one, and no paragraph end.
Bytes togglingBlock(bool first) {
  Records r;
  if (first) r.bodyStart();
  samna::writer::PairsLine line;
  for (int i = 0; i < 240; ++i)
    line.pairs.push_back({static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 2 ? 0x40 : 0)});
  r.line(line);
  return filled(std::move(r));
}

// A text line of codes without a paragraph end: the paragraph never ends.
Bytes breaklessBlock(bool first) {
  Records r;
  if (first) r.bodyStart();
  r.text(std::string(480, 'w'));
  return filled(std::move(r));
}

Bytes dataBlock(uint8_t generator, uint32_t n, const uint8_t *data, size_t size) {
  if (generator % 3 == 1) return togglingBlock(n == 1);
  if (generator % 3 == 2) return breaklessBlock(n == 1);
  Bytes block(samna::writer::kBlockSize, 0);
  const size_t at = (n - 1) * samna::writer::kBlockSize;
  for (size_t i = 0; i < samna::writer::kBlockSize && at + i < size; ++i) block[i] = data[at + i];
  return block;
}

Bytes indexBlock(uint32_t page, uint32_t pages, uint32_t blocks) {
  samna::writer::IndexBlock index{samna::writer::kSignature, static_cast<int16_t>(page + 1 < pages ? 1 : 0), 0, {}};
  for (uint32_t e = 0; e < samna::writer::kEntriesPerPage; ++e)
    index.entries.push_back(static_cast<int16_t>(1 + e % blocks));
  Bytes out;
  const auto word = [&](int16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  };
  word(static_cast<int16_t>(index.signature));
  word(index.continuation);
  word(static_cast<int16_t>(index.third));
  for (int16_t e : index.entries) word(e);
  return out;
}

bool put(int fd, const Bytes &bytes, uint64_t at) {
  return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size());
}

// The expanded document in a sparse file of its own; -1 when it cannot be made.
int expand(const uint8_t *data, size_t size) {
  const uint32_t pages = 1 + (uint32_t{data[2]} | uint32_t{data[3]} << 8) % kMostPages;
  const uint32_t blocks = 1 + data[5] % kMostBlocks;
  const int fd = memfd_create("fuzz_expanded", MFD_CLOEXEC);
  if (fd < 0) return -1;
  bool ok = ftruncate(fd, static_cast<off_t>(uint64_t{pages} * samna::writer::kPageSize)) == 0;
  for (uint32_t n = 1; ok && n <= blocks; ++n) {
    ok = put(fd, dataBlock(data[1], n, data + kHeader, size - kHeader), uint64_t{n} * samna::writer::kBlockSize);
  }
  for (uint32_t p = 0; ok && p < pages; ++p)
    ok = put(fd, indexBlock(p, pages, blocks), uint64_t{p} * samna::writer::kPageSize);
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kHeader) return 0;
  static const std::vector<int> kFormats = formats();
  const int fd = expand(data, size);
  if (fd < 0) return 0;
  samna_options options;
  samna_options_init(&options, sizeof options);
  options.max_stream = data[4] == 0 ? SAMNA_STREAM_DEFAULT : static_cast<uint64_t>(data[4] % 16 + 1) << 20;
  const samna_input input{nullptr, fd, "expanded.sam"};
  const int format = kFormats[data[0] % kFormats.size()];
  samna_result_free(samna_convert_with(converter(), &input, format, &options, discard, nullptr));
  if (data[0] % 16 == 0) samna_result_free(samna_info_with(converter(), &input, 1, &options, discard, nullptr));
  close(fd);
  return 0;
}
