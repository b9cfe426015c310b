// SPDX-License-Identifier: BSD-2-Clause
#include "stream_support.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace samna::test {

// ---- Files -----------------------------------------------------------------------------------

Bytes blockContent(uint32_t n) {
  Bytes out(kBlock);
  out[0] = static_cast<uint8_t>(n & 0xFF);
  out[1] = static_cast<uint8_t>(n >> 8);
  // The n * 37 term repeats after 256 blocks, so block 259 differs from block 3 only in its second
  // byte; i / 200 keeps the pattern from simply repeating after 256 bytes.
  for (uint32_t i = 2; i < kBlock; ++i) out[i] = static_cast<uint8_t>(n * 37 + i * 11 + i / 200);
  return out;
}

Bytes layout(const std::vector<PageSpec> &pages, uint32_t blocks) {
  writer::Image image;
  for (uint32_t n = 0; n < blocks; ++n) {
    if (n % writer::kBlocksPerPage != 0) image.setBlock(n, blockContent(n));
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    writer::IndexBlock index;
    index.signature = pages[p].signature;
    index.continuation = pages[p].continuation;
    index.entries = pages[p].entries;
    image.setIndex(static_cast<uint32_t>(p), index);
  }
  image.resize(static_cast<size_t>(blocks) * kBlock);
  return image.bytes();
}

std::vector<int32_t> blocksOf(const Bytes &file, const std::vector<uint32_t> &blocks) {
  std::vector<int32_t> out;
  for (uint32_t n : blocks) {
    const size_t at = static_cast<size_t>(n) * kBlock;
    for (size_t i = at; i < at + kBlock && i < file.size(); ++i) out.push_back(file[i]);
  }
  return out;
}

std::vector<int32_t> readToEndOfData(CharFile *f, SamProc *context, size_t tail, size_t limit) {
  std::vector<int32_t> out;
  while (out.size() < limit) {
    out.push_back(sam_getbyte(f, context));
    if (out.back() < 0) break;
  }
  // The limit ran out, or was 0; testing empty first keeps back() off an empty vector.
  if (out.empty() || out.back() >= 0) {
    ADD_FAILURE() << "no end of data within " << limit << " bytes";
    return out;
  }
  for (size_t i = 0; i < tail; ++i) out.push_back(sam_getbyte(f, context));
  return out;
}

std::vector<int32_t> blocksRead(const Bytes &file, const std::vector<int32_t> &bytes) {
  std::map<Bytes, int32_t> numbers;
  for (size_t n = 0; (n + 1) * kBlock <= file.size(); ++n) {
    // emplace keeps the first number given to a content, so equal blocks all come back as the
    // lowest one. A partial block at the end is matched further down.
    numbers.emplace(Bytes(file.begin() + static_cast<std::ptrdiff_t>(n * kBlock),
                          file.begin() + static_cast<std::ptrdiff_t>((n + 1) * kBlock)),
                    static_cast<int32_t>(n));
  }
  const size_t end = static_cast<size_t>(std::find(bytes.begin(), bytes.end(), -1) - bytes.begin());
  std::vector<int32_t> out;
  for (size_t at = 0; at < end; at += kBlock) {
    const size_t n = std::min<size_t>(kBlock, end - at);
    Bytes chunk;
    for (size_t i = at; i < at + n; ++i) chunk.push_back(static_cast<uint8_t>(bytes[i]));
    if (n == kBlock) {
      const auto found = numbers.find(chunk);
      out.push_back(found == numbers.end() ? -1 : found->second);
      continue;
    }
    const size_t last = file.size() / kBlock;  // the block the file ends in
    // A file of 1124 bytes has last = 2 and 100 bytes over, so only a 100-byte chunk can match.
    // The length test goes first to keep equal inside the file.
    const bool tail = file.size() - last * kBlock == n &&
                      std::equal(chunk.begin(), chunk.end(), file.begin() + static_cast<std::ptrdiff_t>(last * kBlock));
    out.push_back(tail ? static_cast<int32_t>(last) : -1);
  }
  return out;
}

uint8_t everContinuingByte(uint64_t at) {
  const uint64_t inPage = at % kPage;
  if (inPage < kBlock) return inPage == 2 ? 1 : 0;  // continuation 1, every entry 0
  return static_cast<uint8_t>(at * 7 + at / kBlock);
}

void everContinuingBytes(uint64_t at, uint8_t *out, uint32_t n) {
  for (uint32_t i = 0; i < n;) {
    const uint64_t inPage = (at + i) % kPage;
    if (inPage < kBlock) {  // an IndexBlock: zero but for the continuation's low byte
      const auto run = static_cast<uint32_t>(std::min<uint64_t>(kBlock - inPage, n - i));
      std::memset(out + i, 0, run);
      // Sets offset 2 of the page only if this run covers it. With at = 1 and n = 4 the run starts
      // at offset 1, so the 1 lands in out[1].
      if (inPage <= 2 && inPage + run > 2) out[i + 2 - inPage] = 1;
      i += run;
    } else {
      out[i] = everContinuingByte(at + i);
      ++i;
    }
  }
}

// The callbacks get only a BlockFile pointer, which of() turns back into this object. That needs
// ops to stay the first member of Handle, and the ProxyFile to stay at its address while file() is
// in use.
ProxyFile::ProxyFile(BlockFile *inner) : inner_(inner) {
  handle_.self = this;
  handle_.ops.close = [](BlockFile *file) { return of(file)->inner_->close(of(file)->inner_); };
  handle_.ops.read = [](BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
    return of(file)->inner_->read(of(file)->inner_, buffer, wanted, got);
  };
  handle_.ops.seek = [](BlockFile *file, uint32_t whence, int32_t offset) -> int32_t {
    ProxyFile *p = of(file);
    // Recorded before the failure test, so a seek made to fail is in the list too.
    if (whence == VW_SEEK_SET) p->seeks.push_back(static_cast<uint32_t>(offset));
    // The offset is compared as unsigned, widened to 64 bits, so -1 matches no seek.
    if (whence == VW_SEEK_SET && p->failSeekTo == static_cast<uint32_t>(offset)) {
      p->failSeekTo = -1;
      return -1;
    }
    return p->inner_->seek(p->inner_, whence, offset);
  };
  handle_.ops.tell = [](BlockFile *file, uint32_t *position) {
    return of(file)->inner_->tell(of(file)->inner_, position);
  };
}

Reader::Reader(BlockFile *file) {
  context = VwAllocProc();
  VwLocalUp(file, &charFile, context);
}

Reader::~Reader() {
  BlockFile *file = nullptr;
  VwLocalDown(charFile, &file, context);
  VwFreeProc(context);
}

// ---- Reading state ---------------------------------------------------------------------------

std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
  return out << "{byte " << s.byte << ", tell " << s.tell << ", slot " << s.slot << ", blockOffset " << s.blockOffset
             << ", page " << s.page << "}";
}

Snapshot snapshot(CharFile *f, SamProc *context, int32_t byte) {
  const SamData &d = context->data;
  return {byte, VwCharTell(f), d.save.slot, d.save.blockOffset, d.page};
}

std::vector<Snapshot> trace(CharFile *f, SamProc *context, size_t n) {
  std::vector<Snapshot> out;
  for (size_t i = 0; i < n; ++i) {
    const int32_t byte = sam_getbyte(f, context);
    out.push_back(snapshot(f, context, byte));
  }
  return out;
}

testing::AssertionResult sameTrace(const std::vector<Snapshot> &expected, const std::vector<Snapshot> &actual) {
  for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (!(expected[i] == actual[i])) {
      return testing::AssertionFailure() << "byte " << i << ": expected " << expected[i] << ", got " << actual[i];
    }
  }
  if (expected.size() != actual.size()) {
    return testing::AssertionFailure() << expected.size() << " bytes expected, " << actual.size() << " got";
  }
  return testing::AssertionSuccess();
}

// ---- A reference reader ----------------------------------------------------------------------

ChainModel::ChainModel(Source source) : source_(std::move(source)) {
  // Loading page 0 leaves position at 512, just past the IndexBlock; with no used entry, reading
  // starts there.
  loadIndex();
  nextBlock();
  blockOffset = static_cast<int16_t>(position % kBlock);
}

ChainModel ChainModel::of(const Bytes &file) {
  // The lambda holds a reference, so file must outlive the model.
  return ChainModel([&file](uint64_t at) -> int32_t { return at < file.size() ? file[at] : -1; });
}

int32_t ChainModel::take() { return source_(position++); }

// Both bytes are taken before the test, so position moves by two even past the end. A missing high
// byte counts as 0xFF: low 0x12 gives 0xFF12, which is -238 and so an unused entry.
int16_t ChainModel::word() {
  const int32_t low = take();
  const int32_t high = take();
  if (low < 0) return -1;
  return static_cast<int16_t>((high < 0 ? 0xFF : high) << 8 | low);
}

void ChainModel::loadIndex() {
  // Page 0 is loaded only by the constructor, with position still 0. Page 32767 starts at
  // 4261282816, which still fits 32 bits.
  if (page != 0) position = static_cast<uint32_t>(page) * kPage;
  for (int16_t &w : header) w = word();
  for (int16_t &w : index) w = word();
}

void ChainModel::nextBlock() {
  // Only a slot already at 253 on entry steps the page, once per call; a scan that reaches 253
  // below leaves the step to the next call.
  if (slot == kEntries && header[1] == 1 && page < 32767) {
    ++page;
    loadIndex();
    slot = 0;
  }
  while (slot < kEntries && index[slot] <= 0) ++slot;
  // With no used entry left, position stays and reading runs on into the next bytes of the file.
  // If entry 5 stands alone in slot 0, block 6 follows block 5, and a continuation is taken up
  // only after that.
  if (slot == kEntries) return;
  position = static_cast<uint32_t>(index[slot]) * kBlock;
  ++slot;
}

int32_t ChainModel::byte() {
  const int32_t b = take();
  blockOffset = static_cast<int16_t>(blockOffset + 1);
  // The change comes with the 512th byte, not before the 513th, so the state after it already
  // shows the next block and offset 0. At end of data the offset counts on past 512 instead.
  if (blockOffset == static_cast<int16_t>(kBlock) && b != -1) {
    nextBlock();
    blockOffset = 0;
  }
  return b;
}

testing::AssertionResult followsModel(CharFile *f, SamProc *context, ChainModel &model, size_t n) {
  const Snapshot start = snapshot(f, context);
  if (!(start == model.snapshot())) {
    return testing::AssertionFailure() << "before the first byte: expected " << model.snapshot() << ", got " << start;
  }
  for (size_t i = 0; i < n; ++i) {
    const int32_t want = model.byte();
    // sam_getbyte runs as an argument, before the body of snapshot reads the state, so got holds
    // the state after the byte.
    const Snapshot got = snapshot(f, context, sam_getbyte(f, context));
    if (!(got == model.snapshot(want))) {
      return testing::AssertionFailure() << "byte " << i << ": expected " << model.snapshot(want) << ", got " << got;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace samna::test
