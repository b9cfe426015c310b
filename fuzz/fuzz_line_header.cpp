// SPDX-License-Identifier: BSD-2-Clause
// Ruler records and text line headers fed straight to their parsers.
//
// Input: a control byte, then a record stream that becomes the document's whole logical stream
// (an IndexBlock lists its blocks in order). Control bit 0 marks the body as started, as a
// restored position may; bit 1 makes the stream begin with a bare ruler payload (its length
// word, then the payload) that goes to GetFormatInfo before any record; bits 2 to 7 name a ruler
// (60 to 63: none) whose tab stops are announced after every line. GetLineLength then walks the
// stream to its end. Every header it gives is checked against the bytes it was parsed from, and
// its 200-byte text buffer is guarded: the filter writes into it no byte it does not own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "checking_host.h"
#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"
#include "storage/layout.h"

namespace {

using samna::fuzz::CheckingHost;
using namespace samna::storage;

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kLineText = 200;
constexpr size_t kLineHeader = 18;  // marker, type, length, format, 12 bytes, has-text byte

// The file whose logical stream is `stream`: an IndexBlock listing blocks 1 to n in order.
std::vector<uint8_t> fileOver(const std::vector<uint8_t> &stream) {
  const size_t blocks = (stream.size() + kBlockSize - 1) / kBlockSize;
  std::vector<uint8_t> file(kBlockSize * (blocks + 1), 0);
  for (size_t i = 0; i < blocks; ++i) {
    file[6 + 2 * i] = static_cast<uint8_t>(i + 1);
    file[7 + 2 * i] = static_cast<uint8_t>((i + 1) >> 8);
  }
  std::copy(stream.begin(), stream.end(), file.begin() + kBlockSize);
  return file;
}

class Parser {
 public:
  Parser(std::vector<uint8_t> stream, uint8_t control)
      : stream_(std::move(stream)), memory_(fileOver(stream_)), control_(control) {
    context_ = VwAllocProc();
    SAMNA_FUZZ_CHECK(context_ != nullptr);
    VwLocalUp(memory_.file(), &f_, context_);
    SAMNA_FUZZ_CHECK(f_ != nullptr);
    host_.install(context_);
    SAMNA_FUZZ_CHECK(VwStreamOpen(f_, 0, 0, nullptr, context_) == 0);
    SAMNA_FUZZ_CHECK(VwCharTell(f_) == kBlockSize);
    if ((control & 1) != 0) context_->data.save.bodyStarted = 1;
  }

  ~Parser() {
    BlockFile *back = nullptr;
    VwLocalDown(f_, &back, context_);
    VwFreeProc(context_);
  }

  void run() {
    host_.beginDirect(0);
    if ((control_ & 2) != 0) bareRuler();
    const size_t bound = stream_.size() + 8;
    for (size_t n = 0; n < bound; ++n) {
      if (!line()) break;
    }
    host_.endDirect();
  }

 private:
  // Where the logical stream stands, as an offset into the record stream.
  size_t position() const { return VwCharTell(f_) - kBlockSize; }
  bool within(size_t at, size_t count) const { return at + count <= stream_.size(); }
  int32_t word(size_t at) const {
    return static_cast<int16_t>(static_cast<uint16_t>(stream_[at] | stream_[at + 1] << 8));
  }
  // The logical byte at an offset: the stream, then the zeros that pad its last block, then end.
  int32_t byteAt(size_t at) const {
    if (at < stream_.size()) return stream_[at];
    return at < (memory_.bytes().size() - kBlockSize) ? 0 : -1;
  }

  // Every row of rulerTabs is untouched (all 0) or ends in 0xFF; a ruler's announcement
  // lists the row's pairs up to the first code 0xFF, 30 at most.
  void checkRulers() {
    const SamData &d = context_->data;
    for (int r = 0; r < kRulerCount; ++r) {
      const uint8_t *row = d.rulerTabs[r];
      if (row[kRulerTabBytes - 1] == 0) {
        SAMNA_FUZZ_CHECK(std::all_of(row, row + kRulerTabBytes, [](uint8_t b) { return b == 0; }));
      } else {
        SAMNA_FUZZ_CHECK(row[kRulerTabBytes - 1] == 0xFF);
      }
    }
  }

  void announce(int16_t ruler) {
    const size_t before = host_.calls().size();
    PutTabstops(ruler, context_);
    const size_t after = host_.calls().size();
    if (ruler < 0 || ruler >= kRulerCount) {
      SAMNA_FUZZ_CHECK(after == before);  // no such ruler: nothing announced
      return;
    }
    const uint8_t *row = context_->data.rulerTabs[ruler];
    int stops = 0;
    while (stops < 30 && row[2 * stops] != 0xFF) ++stops;
    SAMNA_FUZZ_CHECK(after == before + stops + 2 && host_.lastTabCount() == stops);
  }

  void bareRuler() {
    int16_t length = static_cast<int16_t>(sam_getint(f_, context_));
    const size_t start = position();
    SAMNA_FUZZ_CHECK(GetFormatInfo(&length, f_, context_) == 0);
    const SamData &d = context_->data;
    for (int i = 0; i < kRulerCount; ++i) {
      SAMNA_FUZZ_CHECK(d.rulerMap[i] == static_cast<uint8_t>(byteAt(start + i)));
    }
    checkRulers();
    for (int16_t r = 0; r < kRulerCount; ++r) announce(r);
    for (int16_t r : {int16_t{-1}, int16_t{60}, int16_t{INT16_MAX}, int16_t{INT16_MIN}}) announce(r);
  }

  // One GetLineLength; false once the document has ended.
  bool line() {
    std::unique_ptr<uint8_t[]> text(new uint8_t[kLineText]);  // exactly 200 bytes, for ASan
    std::memset(text.get(), kGuard, kLineText);
    int16_t recUsed = 0x1111, recLength = 0x2222, charCount = 0x3333, hasText = 0x4444;
    int16_t curAttr = 0x5555, runCount = 0x6666;
    const int32_t result =
        GetLineLength(f_, &recUsed, &recLength, &charCount, text.get(), &hasText, &curAttr, &runCount, context_);
    SAMNA_FUZZ_CHECK(result == 0 || result == -1);
    checkRulers();
    if (result != 0) return false;

    const size_t at = position();
    if (hasText == 0) {
      SAMNA_FUZZ_CHECK(recUsed == 14);
      SAMNA_FUZZ_CHECK(charCount == static_cast<int16_t>(recLength / 2 - 8));
      SAMNA_FUZZ_CHECK(curAttr == 0x5555 && runCount == 0x6666);  // not written
      SAMNA_FUZZ_CHECK(std::all_of(text.get(), text.get() + kLineText, [](uint8_t b) { return b == kGuard; }));
      if (at >= kLineHeader && at <= stream_.size()) checkHeader(at - kLineHeader, recLength, hasText);
    } else {
      const size_t codes = charCount < 0 ? 0 : static_cast<size_t>(charCount);
      SAMNA_FUZZ_CHECK(recUsed == static_cast<int16_t>(18 + codes));
      const size_t kept = std::min(codes, kLineText);
      SAMNA_FUZZ_CHECK(std::all_of(text.get() + kept, text.get() + kLineText, [](uint8_t b) { return b == kGuard; }));
      // After the header: the text length, the codes, the first run's attribute and length.
      if (at >= kLineHeader + 4 + codes && at <= stream_.size()) {
        const size_t h = at - kLineHeader - 4 - codes;
        checkHeader(h, recLength, hasText);
        SAMNA_FUZZ_CHECK(word(h + kLineHeader) == charCount);
        SAMNA_FUZZ_CHECK(std::memcmp(text.get(), &stream_[h + kLineHeader + 2], kept) == 0);
        SAMNA_FUZZ_CHECK(curAttr == stream_[h + kLineHeader + 2 + codes]);
        SAMNA_FUZZ_CHECK(runCount == stream_[h + kLineHeader + 3 + codes]);
      }
    }
    checkMargins();
    announce(static_cast<int16_t>(control_ >> 2));
    return true;
  }

  void checkHeader(size_t h, int16_t recLength, int16_t hasText) const {
    SAMNA_FUZZ_CHECK(stream_[h] == 0xF5 && stream_[h + 1] == 1);
    SAMNA_FUZZ_CHECK(word(h + 2) == recLength);
    SAMNA_FUZZ_CHECK(stream_[h + 17] == hasText);
    lastFormat_ = stream_[h + 4];
  }

  // A line whose format number selects a ruler puts that ruler's margins in force.
  void checkMargins() {
    if (lastFormat_ < 0) return;
    const SamData &d = context_->data;
    const int f = lastFormat_;
    lastFormat_ = -1;
    if (f < 1 || f > kRulerCount) return;
    const int m = d.rulerMap[f - 1];
    if (m < 1 || m > kRulerCount) return;
    SAMNA_FUZZ_CHECK(d.save.curLeft == d.rulerLeft[m - 1] && d.save.curRight == d.rulerRight[m - 1]);
  }

  std::vector<uint8_t> stream_;
  samna::host::MemoryFile memory_;
  CheckingHost host_;
  SamProc *context_ = nullptr;
  CharFile *f_ = nullptr;
  uint8_t control_;
  mutable int lastFormat_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // The stream fits in one IndexPage.
  const size_t length = std::min<size_t>(size - 1, kIndexEntries * kBlockSize);
  Parser(std::vector<uint8_t>(data + 1, data + 1 + length), data[0]).run();
  return 0;
}
