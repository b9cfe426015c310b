// SPDX-License-Identifier: BSD-2-Clause
// The whole pipeline as a host drives it, over a document taken from the input.
//
// Input: an 8-byte host script, then the document file. The document is read three times:
//   1. in one read call, with no SoBreak routine installed;
//   2. in paragraph steps, the host answering every paragraph break with 1 (stop);
//   3. in paragraph steps while the script records positions (VwStreamTell + VwGetData) into
//      four slots and restores them (VwSetData + VwStreamSeek), also from tampered copies.
//   4. in one read call, through a host that delivers short counts and whose tell fails.
// Every output call is checked by the host. Reads must agree as well: read 4 gives what read 1
// gives, the first step of read 2 repeats read 1 up to its first break, and a read call from a
// restored position repeats the one that followed its recording, when nothing that a position
// leaves out has changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "session.h"
#include "storage/layout.h"

namespace {

using samna::fuzz::Call;
using samna::fuzz::Save;
using samna::fuzz::Session;

constexpr size_t kScriptBytes = 8;
constexpr int kSlots = 4;

// A read call that stops at a paragraph break has read a text line header: at least 16 bytes of
// the logical stream, which is never longer than every IndexPage's entries and the bytes that
// follow them. A correct filter ends every document within this many read calls.
size_t readCallBound(size_t size) {
  using namespace samna::storage;
  const size_t pages = size / kPageSize + 2;
  const size_t logical = pages * kBlocksPerPage * kBlockSize + size + 65536;
  return logical / 16 + 4;
}

// What a recorded position leaves out and the next read call depends on: the loaded IndexBlock
// and the ruler tables.
bool sameUnsavedState(const SamData &a, const SamData &b) {
  return std::memcmp(a.indexHeader, b.indexHeader, sizeof a.indexHeader) == 0 &&
         std::memcmp(a.index, b.index, sizeof a.index) == 0 && a.page == b.page &&
         std::memcmp(a.rulerMap, b.rulerMap, sizeof a.rulerMap) == 0 &&
         std::memcmp(a.rulerLeft, b.rulerLeft, sizeof a.rulerLeft) == 0 &&
         std::memcmp(a.rulerRight, b.rulerRight, sizeof a.rulerRight) == 0 &&
         std::memcmp(a.rulerTabs, b.rulerTabs, sizeof a.rulerTabs) == 0;
}

int32_t savedPos(const Save &s) {
  int32_t pos;
  std::memcpy(&pos, s.data(), sizeof pos);
  return pos;
}

int16_t savedBlockOffset(const Save &s) {
  int16_t offset;
  std::memcpy(&offset, s.data() + 10, sizeof offset);
  return offset;
}

int16_t offsetInBlock(const Save &s) {
  return static_cast<int16_t>(static_cast<uint32_t>(savedPos(s)) % samna::storage::kBlockSize);
}

struct Slot {
  bool recorded = false;
  Save save{};
  SamData unsaved{};          // the state beside the position when it was recorded
  bool awaitingNext = false;  // the next read call starts from this position
  bool nextKnown = false;
  int32_t nextAnswer = 0;  // the host's answer to paragraph breaks during that call
  int32_t nextResult = 0;
  std::vector<Call> nextCalls;
};

// Pass 3: the script's host, which keeps positions and goes back to them.
class Mover {
 public:
  Mover(Session &s, size_t size) : s_(s), bound_(readCallBound(size)) {}

  void run(const uint8_t *script) {
    for (size_t i = 0; i < kScriptBytes; ++i) {
      const uint8_t op = script[i];
      const int slot = (op >> 3) & 3;
      switch (op & 7) {
        case 0:
        case 1: read(); break;
        case 2: record(slot); break;
        case 3: restore(slot, -1, 0); break;
        case 4: {
          const uint8_t value = i + 1 < kScriptBytes ? script[++i] : 0xFF;
          restore(slot, (op >> 5) & 7, value);
          break;
        }
        case 5: readRest(); break;
        case 6:
          record(slot);
          restore(slot, -1, 0);
          break;
        case 7:
          for (int k = 0; k <= (op >> 3); ++k) read();
          break;
      }
    }
    drain();
  }

 private:
  int32_t read() {
    SAMNA_FUZZ_CHECK(++callsInSegment_ <= bound_);  // a correct filter never gets here
    const int32_t result = s_.read();
    last_ = result;
    for (Slot &slot : slots_) {
      if (!slot.awaitingNext) continue;
      slot.awaitingNext = false;
      slot.nextKnown = true;
      slot.nextAnswer = s_.host.breakAnswer;
      slot.nextResult = result;
      slot.nextCalls = s_.host.calls();
    }
    if (expected_ != nullptr && expected_->nextAnswer == s_.host.breakAnswer) {
      if (result != expected_->nextResult || s_.host.calls() != expected_->nextCalls) {
        std::fprintf(stderr, "results: %d after the recording, %d after the restore\n", expected_->nextResult, result);
        samna::fuzz::printCalls("after the recording", expected_->nextCalls);
        samna::fuzz::printCalls("after the restore", s_.host.calls());
      }
      SAMNA_FUZZ_CHECK(result == expected_->nextResult);
      SAMNA_FUZZ_CHECK(s_.host.calls() == expected_->nextCalls);
    }
    expected_ = nullptr;
    return result;
  }

  bool atEnd() const { return last_ == -1 || s_.host.documentEnded(); }

  void drain() {
    while (!atEnd()) read();
  }

  // The rest of the document in one call: the host answers every paragraph break with 0.
  void readRest() {
    s_.host.breakAnswer = 0;
    read();
    s_.host.breakAnswer = 1;
  }

  void record(int n) {
    Slot &slot = slots_[n];
    slot.recorded = true;
    slot.save = s_.record();
    SAMNA_FUZZ_CHECK(savedPos(slot.save) == static_cast<int32_t>(VwCharTell(s_.charFile)));
    slot.unsaved = s_.data();
    slot.awaitingNext = true;
    slot.nextKnown = false;
  }

  // Restores slot n; with a field chosen, from a copy whose byte there is XORed with value.
  void restore(int n, int field, uint8_t value) {
    Slot &slot = slots_[n];
    for (Slot &other : slots_) other.awaitingNext = false;
    expected_ = nullptr;
    if (!slot.recorded) {
      read();
      return;
    }
    Save bytes = slot.save;
    if (field >= 0) {
      // savedPos (two bytes), slot, blockOffset, attribute bits, left margin, body start.
      constexpr size_t kFields[] = {1, 3, 8, 9, 10, 16, 15, 21};
      bytes[kFields[field]] ^= value;
    }
    const int32_t result = s_.restore(bytes);
    SAMNA_FUZZ_CHECK(result == 0 || result == -1);
    // Only the offset in the block is set again, from the position.
    Save after = s_.save();
    SAMNA_FUZZ_CHECK(savedBlockOffset(after) == offsetInBlock(bytes));
    std::memcpy(after.data() + 10, bytes.data() + 10, 2);
    SAMNA_FUZZ_CHECK(after == bytes);
    SAMNA_FUZZ_CHECK(VwCharTell(s_.charFile) == static_cast<uint32_t>(savedPos(bytes)));

    callsInSegment_ = 0;
    last_ = 0;
    if (field < 0 && slot.nextKnown && savedBlockOffset(bytes) == offsetInBlock(bytes) &&
        sameUnsavedState(slot.unsaved, s_.data())) {
      expected_ = &slot;
    }
  }

  Session &s_;
  size_t bound_;
  size_t callsInSegment_ = 0;
  int32_t last_ = 0;
  Slot slots_[kSlots];
  const Slot *expected_ = nullptr;
};

std::vector<Call> withoutLast(std::vector<Call> calls) {
  calls.pop_back();
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t script[kScriptBytes] = {};
  const size_t scriptSize = size < kScriptBytes ? size : kScriptBytes;
  std::memcpy(script, data, scriptSize);
  const std::vector<uint8_t> file(data + scriptSize, data + size);

  // 1. The whole document in one read call.
  std::vector<Call> whole;
  int32_t wholeResult;
  {
    Session s(file, false);
    wholeResult = s.read();
    whole = s.host.calls();
  }

  // 2. In paragraph steps; the first step is the whole read up to its first break.
  {
    Session s(file, true);
    int32_t result = s.read();
    const std::vector<Call> &first = s.host.calls();
    if (result == -1) {
      SAMNA_FUZZ_CHECK(wholeResult == -1 && first == whole);
    } else if (s.host.documentEnded()) {
      SAMNA_FUZZ_CHECK(wholeResult == 0 && withoutLast(first) == whole);
    } else {
      const std::vector<Call> prefix = withoutLast(first);
      SAMNA_FUZZ_CHECK(prefix.size() <= whole.size());
      SAMNA_FUZZ_CHECK(std::equal(prefix.begin(), prefix.end(), whole.begin()));
    }
    const size_t bound = readCallBound(file.size());
    size_t calls = 1;
    while (result == 0 && !s.host.documentEnded()) {
      SAMNA_FUZZ_CHECK(++calls <= bound);  // a correct filter never gets here
      result = s.read();
    }
  }

  // 3. With positions recorded and restored where the script says.
  {
    Session s(file, true);
    Mover(s, file.size()).run(script);
  }

  // 4. In one read call again, through a host whose reads deliver short counts and whose tell
  // fails: every refill then seeks to its place and takes what it gets, and the document reads
  // the same.
  {
    using samna::host::MemoryFile;
    const uint32_t most = 1 + (script[6] | script[7] << 8) % kCharBufferSize;
    Session s(file, false, [most](MemoryFile &memory) {
      memory.delivers = [most](uint32_t wanted, uint32_t remaining) { return std::min({wanted, remaining, most}); };
      memory.fails = [](MemoryFile::Op op) { return op == MemoryFile::Op::kTell; };
    });
    const int32_t result = s.read();
    if (result != wholeResult || s.host.calls() != whole) {
      samna::fuzz::printCalls("honest host", whole);
      samna::fuzz::printCalls("short reads", s.host.calls());
    }
    SAMNA_FUZZ_CHECK(result == wholeResult);
    SAMNA_FUZZ_CHECK(s.host.calls() == whole);
  }

  return 0;
}
