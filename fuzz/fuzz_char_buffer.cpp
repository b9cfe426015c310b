// SPDX-License-Identifier: BSD-2-Clause
// The character buffer under a hostile host file.
//
// Input: a 16-bit little-endian file length N, N bytes of file, then a tape of operations. The
// operations take bytes (VwCharGet, sam_getbyte), refill (vxfilbuf), tell and seek (VwCharSeek,
// every whence), and change the host's mood: from then on, for a number of host operations or
// for good, its reads deliver short counts, report more than asked or than the file holds,
// report nothing, or fail, and its tell or seek fail. After every operation the buffer's fields
// must agree with each other, and every byte handed out must be the file's byte at its place
// whenever the host filled the buffer from where the buffer says it starts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "checking_host.h"
#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"
#include "storage/layout.h"

namespace {

using samna::host::MemoryFile;

class Tape {
 public:
  Tape(const uint8_t *p, const uint8_t *end) : p_(p), end_(end) {}
  bool empty() const { return p_ >= end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t word() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }

 private:
  const uint8_t *p_;
  const uint8_t *end_;
};

enum class ReadMood : uint8_t {
  kHonest,
  kShort,    // at most `count` bytes
  kMore,     // reports count + 1 bytes more than it was asked for
  kFail,     // reports an error
  kWhole,    // reports all it was asked for, however little the file has left
  kNothing,  // reports 0 bytes
  kCount
};

struct Mood {
  ReadMood read = ReadMood::kHonest;
  bool tellFails = false;
  bool seekFails = false;
  uint32_t count = 0;
  uint32_t operations = 0;  // host operations it lasts; 0: until the next change
};

// What the host did during one operation on the buffer.
struct HostLog {
  bool readDone = false;
  bool readFailed = false;
  bool readHonest = false;  // delivered exactly what the file had, and said so
  uint64_t readStart = 0;   // host position where the read began
  uint32_t copied = 0;
  bool tellFailed = false;
  bool seekFailed = false;
  int tells = 0, seeks = 0;
};

class HostileFile {
 public:
  explicit HostileFile(std::vector<uint8_t> bytes) : memory(std::move(bytes)) {
    memory.fails = [this](MemoryFile::Op op) { return fails(op); };
    memory.delivers = [this](uint32_t wanted, uint32_t remaining) { return delivers(wanted, remaining); };
  }

  MemoryFile memory;
  Mood mood;
  HostLog log;

  // Whether buf[i] is known to hold the file's byte at position p: the host copied it there
  // from p - i, in the last read that copied anything.
  bool trusted(uint32_t i, uint32_t p) const { return trustCopied_ > i && trustStart_ + i == p; }
  uint8_t fileByte(uint32_t p) const { return memory.bytes()[p]; }

 private:
  // The mood for this host operation; one that lasts n operations is honest from the n+1st.
  const Mood &active() {
    current_ = mood;
    if (mood.operations != 0 && --mood.operations == 0) mood = Mood{};
    return current_;
  }

  bool fails(MemoryFile::Op op) {
    const Mood &m = active();
    switch (op) {
      case MemoryFile::Op::kRead:
        log.readDone = true;
        log.readStart = memory.position;
        log.readFailed = m.read == ReadMood::kFail;
        log.copied = 0;
        return log.readFailed;
      case MemoryFile::Op::kTell:
        ++log.tells;
        log.tellFailed = log.tellFailed || m.tellFails;
        return m.tellFails;
      case MemoryFile::Op::kSeek:
        ++log.seeks;
        log.seekFailed = log.seekFailed || m.seekFails;
        return m.seekFails;
    }
    return false;
  }

  uint32_t delivers(uint32_t wanted, uint32_t remaining) {
    const uint32_t honest = std::min(wanted, remaining);
    uint32_t reported = honest;
    switch (current_.read) {
      case ReadMood::kShort: reported = std::min(honest, current_.count); break;
      case ReadMood::kMore: reported = wanted + 1 + current_.count; break;
      case ReadMood::kWhole: reported = wanted; break;
      case ReadMood::kNothing: reported = 0; break;
      default: break;
    }
    log.copied = std::min({reported, wanted, remaining});
    log.readHonest = reported == honest;
    // A read that copies nothing leaves the buffer as it was.
    if (log.copied > 0) {
      trustStart_ = memory.position;
      trustCopied_ = log.copied;
    }
    return reported;
  }

  Mood current_;
  uint64_t trustStart_ = 0;
  uint32_t trustCopied_ = 0;
};

struct Fields {
  int16_t avail;
  uint32_t filled, base;
  const uint8_t *next;
  uint32_t reads, seeks, tells;
};

class Driver {
 public:
  Driver(std::vector<uint8_t> file, Tape tape) : host_(std::move(file)), tape_(tape) {
    charFile_ = VwBlockToChar(host_.memory.file());
    SAMNA_FUZZ_CHECK(charFile_ != nullptr);
    context_ = VwAllocProc();
    SAMNA_FUZZ_CHECK(context_ != nullptr);
  }

  ~Driver() {
    SAMNA_FUZZ_CHECK(VwCharToBlock(charFile_) == host_.memory.file());
    VwFreeProc(context_);
  }

  void run() {
    // The logical stream needs an opened context; the open reads through the same buffer.
    if ((tape_.byte() & 1) != 0) {
      around([&] { VwStreamOpen(charFile_, 0, 0, nullptr, context_); });
      opened_ = true;
    }
    while (!tape_.empty() && budget_ > 0) step(tape_.byte());
  }

 private:
  Fields fields() const {
    const MemoryFile::Counts &c = host_.memory.counts;
    return {charFile_->avail, charFile_->filled, charFile_->base, charFile_->next, c.reads, c.seeks, c.tells};
  }
  uint32_t tell() const { return VwCharTell(charFile_); }

  // Runs one operation on the buffer with a fresh host log, then checks the buffer's fields.
  template <typename Op>
  void around(Op op) {
    host_.log = HostLog{};
    op();
    checkFields();
  }

  void checkFields() const {
    const CharFile &f = *charFile_;
    SAMNA_FUZZ_CHECK(f.filled <= kCharBufferSize);
    if (f.avail > 0) {
      // The bytes still to hand out lie in the buffer.
      SAMNA_FUZZ_CHECK(f.next >= f.buf && f.next + f.avail <= f.buf + kCharBufferSize);
    }
    if (f.filled > 0) {
      SAMNA_FUZZ_CHECK(f.avail >= 0 && static_cast<uint32_t>(f.avail) <= f.filled);
      SAMNA_FUZZ_CHECK(f.next == f.buf + (f.filled - static_cast<uint32_t>(f.avail)));
    }
    // A refill that finds nothing leaves filled 0 and avail as it was: below 0 when the refill
    // came from taking a byte, the bytes not yet taken when vxfilbuf was called directly.
    if (opened_) {
      SAMNA_FUZZ_CHECK(context_->data.save.slot >= 0 && context_->data.save.slot <= kIndexEntries);
      SAMNA_FUZZ_CHECK(context_->data.page >= 0);
    }
  }

  // A refill: the buffer now starts where the old one ended, and the host was made to stand
  // there first. A host that did all it was asked gives exactly the file's byte there.
  void checkRefill(const Fields &pre, int32_t result, bool lowered) {
    const CharFile &f = *charFile_;
    const HostLog &log = host_.log;
    SAMNA_FUZZ_CHECK(f.base == pre.base + pre.filled);
    SAMNA_FUZZ_CHECK(log.readDone && log.tells == 1);
    // Seeks to base when the host does not say it stands there.
    if (log.tellFailed) SAMNA_FUZZ_CHECK(log.seeks == 1);
    if (!log.tellFailed && log.seeks == 0) SAMNA_FUZZ_CHECK(log.readStart == f.base);
    if (result >= 0) {
      SAMNA_FUZZ_CHECK(f.filled >= 1 && result == f.buf[0]);
      SAMNA_FUZZ_CHECK(f.avail == static_cast<int16_t>(f.filled - 1) && f.next == f.buf + 1);
      if (host_.trusted(0, f.base)) SAMNA_FUZZ_CHECK(result == host_.fileByte(f.base));
    } else {
      SAMNA_FUZZ_CHECK(result == -1 && f.filled == 0 && f.next == pre.next);
      const int16_t expected = lowered ? static_cast<int16_t>(std::max(pre.avail - 1, INT16_MIN)) : pre.avail;
      SAMNA_FUZZ_CHECK(f.avail == expected);
    }
    const bool honest = log.readStart == f.base && !log.readFailed && log.readHonest;
    if (honest) {
      const size_t size = host_.memory.bytes().size();
      const int32_t want = f.base < size ? host_.memory.bytes()[f.base] : -1;
      SAMNA_FUZZ_CHECK(result == want);
      const size_t left = f.base < size ? size - f.base : 0;
      SAMNA_FUZZ_CHECK(f.filled == std::min<size_t>(left, kCharBufferSize));
    }
  }

  void get() {
    --budget_;
    const Fields pre = fields();
    const uint32_t before = tell();
    int32_t result = 0;
    around([&] { result = VwCharGet(charFile_); });
    SAMNA_FUZZ_CHECK(result >= -1 && result <= 255);
    if (pre.avail > 0) {
      const Fields post = fields();
      SAMNA_FUZZ_CHECK(post.reads == pre.reads && post.seeks == pre.seeks && post.tells == pre.tells);
      SAMNA_FUZZ_CHECK(result == *pre.next && tell() == before + 1);
      const auto i = static_cast<uint32_t>(pre.next - charFile_->buf);
      if (host_.trusted(i, before)) SAMNA_FUZZ_CHECK(result == host_.fileByte(before));
      return;
    }
    checkRefill(pre, result, true);
  }

  // Many bytes taken at once, checked as a whole: each is a byte or -1, the buffer's fields
  // agree at the end, and at the end of data avail falls to its floor and stays there.
  void bulk(int count) {
    count = static_cast<int>(std::min<long>(count, bulkBudget_));
    bulkBudget_ -= count;
    around([&] {
      for (int k = 0; k < count; ++k) {
        const int16_t avail = charFile_->avail;
        const int32_t result = VwCharGet(charFile_);
        SAMNA_FUZZ_CHECK(result >= -1 && result <= 255);
        if (result == -1 && avail <= 0) SAMNA_FUZZ_CHECK(charFile_->avail == std::max(avail - 1, INT16_MIN));
      }
    });
  }

  void refill() {
    const Fields pre = fields();
    int32_t result = 0;
    around([&] { result = vxfilbuf(charFile_); });
    checkRefill(pre, result, false);
  }

  // A byte of the logical stream: taken as VwCharGet takes it, with a block change after the
  // 512th byte of a block.
  void logicalByte() {
    if (!opened_) return get();
    --budget_;
    SamSave &s = context_->data.save;
    const int16_t offset = s.blockOffset;
    const Fields pre = fields();
    int32_t result = 0;
    around([&] { result = sam_getbyte(charFile_, context_); });
    SAMNA_FUZZ_CHECK(result >= -1 && result <= 255);
    const auto counted = static_cast<int16_t>(static_cast<uint16_t>(offset) + 1u);
    SAMNA_FUZZ_CHECK(s.blockOffset == (counted == 512 && result >= 0 ? 0 : counted));
    if (pre.avail > 0) SAMNA_FUZZ_CHECK(result == *pre.next);
  }

  // A seek. Within the buffered bytes nothing is asked of the host; elsewhere the buffer is
  // emptied and the host sought to the target, whether or not it manages.
  void seek(uint8_t how) {
    static constexpr int16_t kWhence[] = {VW_SEEK_SET, VW_SEEK_CUR, VW_SEEK_END, 3, -1};
    const int16_t whence = kWhence[how % 5];
    const uint16_t raw = tape_.word();
    uint32_t offset = raw;
    if (whence == VW_SEEK_CUR || whence == VW_SEEK_END) {
      offset = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw)));
    } else if ((how & 0x80) != 0) {
      offset = 0xFFFF0000u | raw;  // far past the end of any file
    }
    const Fields pre = fields();
    const uint32_t before = tell();
    int32_t result = 0;
    around([&] { result = VwCharSeek(charFile_, offset, whence); });
    SAMNA_FUZZ_CHECK(result == 0 || result == -1);
    const HostLog &log = host_.log;
    uint32_t target = whence == VW_SEEK_CUR ? before + offset : offset;
    int endCalls = 0;
    if (whence == VW_SEEK_END) {
      if (log.seekFailed && log.seeks == 1) {
        // The seek from the end failed: nothing changes.
        SAMNA_FUZZ_CHECK(result == -1);
        const Fields post = fields();
        SAMNA_FUZZ_CHECK(post.avail == pre.avail && post.filled == pre.filled && post.base == pre.base &&
                         post.next == pre.next);
        return;
      }
      if (log.tellFailed) {
        SAMNA_FUZZ_CHECK(result == -1);
        const Fields post = fields();
        SAMNA_FUZZ_CHECK(post.avail == pre.avail && post.filled == pre.filled && post.base == pre.base &&
                         post.next == pre.next);
        return;
      }
      const int64_t end = static_cast<int64_t>(host_.memory.bytes().size()) + static_cast<int32_t>(offset);
      if (end < 0) {
        // The host refuses a position before its start: nothing changes.
        SAMNA_FUZZ_CHECK(result == -1);
        const Fields post = fields();
        SAMNA_FUZZ_CHECK(post.avail == pre.avail && post.filled == pre.filled && post.base == pre.base &&
                         post.next == pre.next);
        return;
      }
      target = static_cast<uint32_t>(end);
      endCalls = 1;
    }
    SAMNA_FUZZ_CHECK(tell() == target);
    const bool inBuffer = target >= pre.base && target - pre.base < pre.filled;
    const Fields post = fields();
    if (inBuffer) {
      SAMNA_FUZZ_CHECK(result == 0);
      SAMNA_FUZZ_CHECK(post.reads == pre.reads && post.seeks == pre.seeks + endCalls);
      SAMNA_FUZZ_CHECK(post.base == pre.base && post.filled == pre.filled);
      SAMNA_FUZZ_CHECK(post.next == charFile_->buf + (target - pre.base));
    } else {
      SAMNA_FUZZ_CHECK(post.filled == 0 && post.avail == 0 && post.base == target);
      SAMNA_FUZZ_CHECK(post.seeks == pre.seeks + endCalls + 1);
      const bool lastFailed = log.seekFailed;  // a failing mood fails every seek of the call
      SAMNA_FUZZ_CHECK(result == (lastFailed ? -1 : 0));
    }
  }

  void setMood(uint8_t b) {
    Mood m;
    m.read = static_cast<ReadMood>((b & 7) % static_cast<uint8_t>(ReadMood::kCount));
    m.tellFails = (b & 0x08) != 0;
    m.seekFails = (b & 0x10) != 0;
    m.count = tape_.byte();
    if ((b & 0x20) != 0) m.count |= static_cast<uint32_t>(tape_.byte()) << 8;
    m.operations = (b & 0xC0) == 0 ? 0 : tape_.byte() + 1u;
    host_.mood = m;
  }

  void step(uint8_t op) {
    const uint8_t arg = static_cast<uint8_t>(op >> 3);
    if (trace_) {
      const CharFile &f = *charFile_;
      std::fprintf(stderr, "op %d arg %d: avail %d filled %u base %u next %td tell %u\n", op & 7, arg, f.avail,
                   f.filled, f.base, f.next - f.buf, tell());
    }
    switch (op & 7) {
      case 0:
      case 1:
        for (int k = 0; k <= arg && budget_ > 0; ++k) get();
        break;
      case 2: seek(tape_.byte()); break;
      case 3: refill(); break;
      case 4: setMood(tape_.byte()); break;
      case 5:
        for (int k = 0; k <= arg && budget_ > 0; ++k) logicalByte();
        break;
      case 6: {
        // Long runs: across refills, and far enough past the end to reach avail's floor.
        bulk(arg < 28 ? 2048 * (arg % 4 + 1) : 33000);
        break;
      }
      case 7:
        for (int k = 0; k <= arg * 16 && budget_ > 0; ++k) logicalByte();
        break;
    }
  }

  HostileFile host_;
  Tape tape_;
  CharFile *charFile_ = nullptr;
  SamProc *context_ = nullptr;
  bool opened_ = false;
  bool trace_ = std::getenv("SAMNA_FUZZ_TRACE") != nullptr;  // each operation to stderr
  // Bytes taken in one run, so that no input runs long: one by one, each checked, and in long
  // runs, enough of them to reach avail's floor once.
  long budget_ = 8000;
  long bulkBudget_ = 40000;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Tape head(data, data + size);
  const size_t length = std::min<size_t>(head.word(), size < 2 ? 0 : size - 2);
  const uint8_t *fileStart = data + std::min<size_t>(size, 2);
  std::vector<uint8_t> file(fileStart, fileStart + length);
  Driver(std::move(file), Tape(fileStart + length, data + size)).run();
  return 0;
}
