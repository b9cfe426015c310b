// SPDX-License-Identifier: BSD-2-Clause
#include "comparison.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace samna::reference {
namespace {

// A digest of bytes, eight at a time: enough to tell two states apart, cheap enough to take at
// every output call.
uint64_t digest(const void *data, size_t size, uint64_t h = 0x9E3779B97F4A7C15u) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    // The copy allows data at any alignment, which a cast to a 64-bit pointer would not.
    std::memcpy(&word, bytes + i, sizeof word);
    h = (h ^ word) * 0x100000001B3u;
    // Multiplication carries differences only towards higher bits; the shift brings them back down
    // for the next round.
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = ((h ^ bytes[i]) * 0x100000001B3u) ^ (h >> 31);
  return h;
}

// The digest of a region that changes seldom, taken again only when its bytes changed.
class CachedDigest {
 public:
  uint64_t of(const void *data, size_t size) {
    // The size is compared first, so memcmp never reads past the copy. On the first call the copy
    // is empty, and any region with bytes in it gets digested.
    if (copy_.size() != size || std::memcmp(copy_.data(), data, size) != 0) {
      const auto *bytes = static_cast<const uint8_t *>(data);
      copy_.assign(bytes, bytes + size);
      digest_ = digest(data, size);
    }
    return digest_;
  }

 private:
  std::vector<uint8_t> copy_;
  uint64_t digest_ = 0;
};

// The digests of what a host can see: the data area (its reading state on its own, the index
// and ruler tables apart), the buffered bytes and the line codes.
struct StateDigests {
  // Each region needs a cache of its own: one shared between them would see different bytes at
  // each use and digest them again every time.
  CachedDigest tables;
  CachedDigest buffer;
  CachedDigest text;
};

// Splits SamData in two: the bytes before `index` are digested at every record, those from `index`
// to the end go through the cache.
constexpr size_t kReadingState = offsetof(SamData, index);

// The record of the state: the data area, and the character buffer's fields with `next` as an
// offset into its buffer; `full` adds the buffered bytes and the line codes.
void appendState(std::string &out, StateDigests &d, const SamProc *context, const CharFile *f, bool full) {
  const auto *data = reinterpret_cast<const uint8_t *>(&context->data);
  // The names are copied without a bounds check, so this size must cover the longest record: 47
  // characters of names, four digests of up to 16, four decimals of up to 20 and the newline make
  // 192. Enlarge it when adding a field.
  char line[200];
  char *at = line;
  auto field = [&](const char *name, auto value, int base) {
    for (; *name != 0; ++name) *at++ = *name;
    at = std::to_chars(at, line + sizeof line, value, base).ptr;
  };
  field(" | avail ", f->avail, 10);
  field(" filled ", f->filled, 10);
  field(" base ", f->base, 10);
  // A raw pointer would differ between two readings whose buffers lie at different addresses, and
  // equal states would look unequal.
  field(" next ", f->next - f->buf, 10);
  field(" data ", digest(data, kReadingState), 16);
  field(" ", d.tables.of(data + kReadingState, sizeof context->data - kReadingState), 16);
  if (full) {
    field(" buf ", d.buffer.of(f->buf, sizeof f->buf), 16);
    field(" text ", d.text.of(context->lineText, sizeof context->lineText), 16);
  }
  *at++ = '\n';
  out.append(line, static_cast<size_t>(at - line));
}

class Reading {
 public:
  Reading(const std::vector<uint8_t> &file, const HostBehaviour &host);
  ~Reading();
  // The handle, the tell fault and the host's user value all hold this object's address, so a copy
  // would still lead to the original.
  Reading(const Reading &) = delete;
  Reading &operator=(const Reading &) = delete;

  void readAll(ReadRoutine read, uint32_t maxCalls);
  std::string out;

 private:
  // `ops` must stay the first member: the library passes back a BlockFile pointer, and of() casts
  // it to the Handle around it.
  struct Handle {
    BlockFile ops;
    Reading *self;
  };
  static Reading &of(BlockFile *file) { return *reinterpret_cast<Handle *>(file)->self; }
  static Reading &of(VwUser user1) { return *reinterpret_cast<Reading *>(user1); }
  BlockFile *inner() { return memory_.file(); }

  static int32_t closeOp(BlockFile *file);
  static int32_t readOp(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
  static int32_t seekOp(BlockFile *file, uint32_t whence, int32_t offset);
  static int32_t tellOp(BlockFile *file, uint32_t *position);

  template <typename... Args>
  static int32_t called(VwUser user1, const char *name, Args... args);
  static int32_t soChar(int32_t c, VwUser u1, VwUser);
  static int32_t soTwo(int32_t a, int32_t b, VwUser u1, VwUser);
  static int32_t soAttr(int32_t a, int32_t b, VwUser u1, VwUser);
  static int32_t soMargins(int32_t a, int32_t b, VwUser u1, VwUser);
  static int32_t soIndents(int32_t a, int32_t b, int32_t c, VwUser u1, VwUser);
  static int32_t soTabsBegin(VwUser u1, VwUser);
  static int32_t soTabsEnd(VwUser u1, VwUser);
  static int32_t soTab(const SoTabStop *t, VwUser u1, VwUser);
  static int32_t soSection(int32_t a, VwUser u1, VwUser);
  static int32_t soBreak(int32_t kind, int32_t b, VwUser u1, VwUser);
  void install();
  void afterRoutine(const char *what, int32_t result);
  void recordAndRestore(uint32_t call);

  HostBehaviour host_;
  host::MemoryFile memory_;
  Handle handle_{};
  SamProc *context_ = nullptr;
  CharFile *charFile_ = nullptr;
  uint64_t paragraphs_ = 0;
  bool ended_ = false;
  uint8_t saves_[4][kSaveSize] = {};
  StateDigests digests_;
};

Reading::Reading(const std::vector<uint8_t> &file, const HostBehaviour &host) : host_(host), memory_(file) {
  handle_.ops.close = closeOp;
  handle_.ops.read = readOp;
  handle_.ops.seek = seekOp;
  handle_.ops.tell = tellOp;
  handle_.self = this;
  if (host_.readSize != 0) {
    const uint32_t most = host_.readSize;
    // The smallest of the three wins: 2048 wanted, 700 remaining and a limit of 100 deliver 100.
    memory_.delivers = [most](uint32_t wanted, uint32_t remaining) { return std::min({wanted, remaining, most}); };
  }
  if (host_.failTellEvery != 0) {
    memory_.fails = [this](host::MemoryFile::Op op) {
      return op == host::MemoryFile::Op::kTell && memory_.counts.tells % host_.failTellEvery == 0;
    };
  }
  context_ = VwAllocProc();
  VwLocalUp(&handle_.ops, &charFile_, context_);
  // The routines are installed before the open, so that output calls made by the open or the
  // section are recorded too. By then context_ and charFile_ are set, which every output record
  // reads; the file operations use neither.
  install();
  FileInfo info{};
  afterRoutine("open", VwStreamOpen(charFile_, 0, 0, &info, context_));
  afterRoutine("section", VwStreamSection(charFile_, context_));
}

Reading::~Reading() {
  BlockFile *back = nullptr;
  // The context is freed last because VwLocalDown still takes it. Members outlive this body, so a
  // file operation called from here can still append to `out`.
  VwLocalDown(charFile_, &back, context_);
  VwFreeProc(context_);
}

// Only notes the call and reports success; the file in memory belongs to this object and is not
// closed here.
int32_t Reading::closeOp(BlockFile *file) {
  of(file).out += "close\n";
  return 0;
}

int32_t Reading::readOp(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  Reading &r = of(file);
  // The inner file's operations get the inner file as their argument, not the handle the library
  // passed in.
  const int32_t result = r.inner()->read(r.inner(), buffer, wanted, got);
  r.out +=
      "read " + std::to_string(wanted) + " -> " + (result == 0 ? std::to_string(*got) : std::string("error")) + "\n";
  return result;
}

int32_t Reading::seekOp(BlockFile *file, uint32_t whence, int32_t offset) {
  Reading &r = of(file);
  const int32_t result = r.inner()->seek(r.inner(), whence, offset);
  r.out +=
      "seek " + std::to_string(whence) + " " + std::to_string(offset) + " -> " + (result == 0 ? "ok" : "error") + "\n";
  return result;
}

int32_t Reading::tellOp(BlockFile *file, uint32_t *position) {
  Reading &r = of(file);
  const int32_t result = r.inner()->tell(r.inner(), position);
  r.out += "tell -> " + (result == 0 ? std::to_string(*position) : std::string("error")) + "\n";
  return result;
}

template <typename... Args>
int32_t Reading::called(VwUser user1, const char *name, Args... args) {
  Reading &r = of(user1);
  r.out += name;
  // Enough for any 32-bit value, whose longest decimal form, -2147483648, has 11 characters.
  char number[16];
  ((r.out += ' ', r.out.append(number, std::to_chars(number, number + sizeof number, args).ptr)), ...);
  // Output calls leave out the buffered bytes and line codes, which afterRoutine adds once per
  // routine; this keeps a record per character affordable.
  appendState(r.out, r.digests_, r.context_, r.charFile_, false);
  return 0;
}

int32_t Reading::soChar(int32_t c, VwUser u1, VwUser) { return called(u1, "char", c); }
int32_t Reading::soTwo(int32_t a, int32_t b, VwUser u1, VwUser) { return called(u1, "special", a, b); }
int32_t Reading::soAttr(int32_t a, int32_t b, VwUser u1, VwUser) { return called(u1, "attr", a, b); }
int32_t Reading::soMargins(int32_t a, int32_t b, VwUser u1, VwUser) { return called(u1, "margins", a, b); }
int32_t Reading::soIndents(int32_t a, int32_t b, int32_t c, VwUser u1, VwUser) {
  return called(u1, "indents", a, b, c);
}
int32_t Reading::soTabsBegin(VwUser u1, VwUser) { return called(u1, "tabs-begin"); }
int32_t Reading::soTabsEnd(VwUser u1, VwUser) { return called(u1, "tabs-end"); }
// The tab stop's fields are written out during the call, and the pointer is not kept.
int32_t Reading::soTab(const SoTabStop *t, VwUser u1, VwUser) {
  return called(u1, "tab", t->type, t->alignChar, t->leader, t->position);
}
int32_t Reading::soSection(int32_t a, VwUser u1, VwUser) { return called(u1, "section", a); }

int32_t Reading::soBreak(int32_t kind, int32_t b, VwUser u1, VwUser) {
  // The call is recorded before the paragraph is counted, so the answer itself is not part of this
  // line.
  called(u1, "break", kind, b);
  Reading &r = of(u1);
  // Any break other than a paragraph's counts as the end of reading and stops readAll.
  if (kind != SO_BREAK_PARAGRAPH) {
    r.ended_ = true;
    return 0;
  }
  ++r.paragraphs_;
  // With stopEvery 3, paragraphs 3, 6 and 9 answer 1. The count runs on across read calls and is
  // not set back when a position is restored.
  return r.host_.stopEvery != 0 && r.paragraphs_ % r.host_.stopEvery == 0 ? 1 : 0;
}

// The cast hides the signature from the compiler, so install() must pair each routine number with
// a callback of the matching parameters.
template <typename Routine>
VwRoutine routine(Routine r) {
  return reinterpret_cast<VwRoutine>(r);
}

void Reading::install() {
  // The first user value carries this object to the static callbacks, where of() casts it back;
  // they ignore the second.
  VwSetUser(reinterpret_cast<VwUser>(this), 0, context_);
  VwSetSoRtn(SO_CHAR, routine(&soChar), context_);
  // Needed even for a host with few routines: without soBreak, ended_ would stay false and reading
  // would go on to maxCalls.
  VwSetSoRtn(SO_BREAK, routine(&soBreak), context_);
  if (!host_.everyRoutine) return;
  VwSetSoRtn(SO_SPECIAL, routine(&soTwo), context_);
  VwSetSoRtn(SO_ATTR, routine(&soAttr), context_);
  VwSetSoRtn(SO_INDENTS, routine(&soIndents), context_);
  VwSetSoRtn(SO_TABS_BEGIN, routine(&soTabsBegin), context_);
  VwSetSoRtn(SO_TABS_END, routine(&soTabsEnd), context_);
  VwSetSoRtn(SO_TAB, routine(&soTab), context_);
  VwSetSoRtn(SO_MARGINS, routine(&soMargins), context_);
  VwSetSoRtn(SO_SECTION, routine(&soSection), context_);
}

void Reading::afterRoutine(const char *what, int32_t result) {
  out += std::string(what) + " -> " + std::to_string(result);
  appendState(out, digests_, context_, charFile_, true);
}

// Records the position after every call into one of four slots, and goes back to the one of
// two calls before after every fifth.
void Reading::recordAndRestore(uint32_t call) {
  // The tell comes before the save area is copied, so the slot holds the state the tell leaves.
  afterRoutine("tell", VwStreamTell(charFile_, context_));
  VwGetData(saves_[call % 4], context_);
  if (call % 5 != 4) return;
  // After call 4, slot 6 % 4 = 2 holds the position from call 2; after call 9, slot 11 % 4 = 3
  // holds the one from call 7. Four slots are enough because a position is needed only two calls
  // later. Each round goes five calls forward and two back, so reading still advances.
  VwSetData(saves_[(call + 2) % 4], context_);
  // The seek takes no position of its own, so the save area has to be put back first.
  afterRoutine("seek", VwStreamSeek(charFile_, context_));
}

void Reading::readAll(ReadRoutine read, uint32_t maxCalls) {
  for (uint32_t call = 0; call < maxCalls && !ended_; ++call) {
    // The read runs before afterRoutine appends anything, so its output calls and file operations
    // stand above its result line. A negative result is recorded but does not end the loop.
    afterRoutine("read", read(charFile_, context_));
    if (host_.restores) recordAndRestore(call);
  }
}

}  // namespace

std::string trace(const std::vector<uint8_t> &file, const HostBehaviour &host, ReadRoutine read, uint32_t maxCalls) {
  Reading reading(file, host);
  reading.readAll(read, maxCalls);
  // A member is not moved implicitly on return. The result is built before `reading` is destroyed,
  // so whatever its destructor appends stays out of the trace.
  return std::move(reading.out);
}

std::string difference(const std::string &expected, const std::string &actual) {
  if (expected == actual) return {};
  size_t at = 0, line = 1, lineStart = 0;
  // Up to `at` both traces are equal, so one line number and one line start serve both. When one
  // trace is the beginning of the other, the loop ends at the shorter one's end.
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') {
      ++line;
      lineStart = at + 1;
    }
    ++at;
  }
  size_t context = lineStart;
  for (int back = 0; back < 4 && context > 0; ++back) {
    // Position context - 1 is the newline ending the previous line, so the search starts one
    // before it. In "a\nb\nc" with context 4 it finds index 1 and gives 2, the start of "b"; the
    // next round finds none and gives 0.
    context = expected.rfind('\n', context - 2);
    context = context == std::string::npos ? 0 : context + 1;
  }
  auto lineAt = [](const std::string &s, size_t from) {
    // A trace that ends exactly at the line start yields an empty line, since substr accepts a
    // start equal to the size.
    const size_t end = s.find('\n', from);
    return s.substr(from, end == std::string::npos ? std::string::npos : end - from);
  };
  return "traces part at line " + std::to_string(line) + "\nbefore:\n" + expected.substr(context, lineStart - context) +
         "expected: " + lineAt(expected, lineStart) + "\nactual:   " + lineAt(actual, lineStart) + "\n";
}

}  // namespace samna::reference
