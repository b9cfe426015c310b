// SPDX-License-Identifier: BSD-2-Clause
#include "loading/document_reader.h"

#include <algorithm>

namespace samna::convert {
namespace {

FilterCalls &callsOf(VwUser user1) { return *reinterpret_cast<FilterCalls *>(user1); }

int32_t onChar(int32_t ch, VwUser u1, VwUser) {
  callsOf(u1).character(ch);
  return 0;
}
int32_t onSpecial(int32_t a, int32_t b, VwUser u1, VwUser) {
  callsOf(u1).special(a, b);
  return 0;
}
int32_t onAttr(int32_t code, int32_t state, VwUser u1, VwUser) {
  callsOf(u1).attribute(code, state);
  return 0;
}
int32_t onIndents(int32_t left, int32_t right, int32_t first, VwUser u1, VwUser) {
  callsOf(u1).indents(left, right, first);
  return 0;
}
int32_t onTabsBegin(VwUser u1, VwUser) {
  callsOf(u1).tabsBegin();
  return 0;
}
int32_t onTab(const SoTabStop *stop, VwUser u1, VwUser) {
  if (stop != nullptr) callsOf(u1).tab(*stop);
  return 0;
}
int32_t onTabsEnd(VwUser u1, VwUser) {
  callsOf(u1).tabsEnd();
  return 0;
}
int32_t onMargins(int32_t left, int32_t right, VwUser u1, VwUser) {
  callsOf(u1).margins(left, right);
  return 0;
}
// 0 unless the receiver wants no more, or the read is cancelled or at its limit: a host that
// stops at a break loses the rest of that line.
int32_t onBreak(int32_t kind, int32_t second, VwUser u1, VwUser u2) {
  FilterCalls &calls = callsOf(u1);
  calls.paragraphBreak(kind, second);
  auto *guard = reinterpret_cast<ReadGuard *>(u2);
  return calls.stop || (guard != nullptr && guard->stopsAtBreak()) ? 1 : 0;
}
int32_t onSection(int32_t value, VwUser u1, VwUser) {
  callsOf(u1).section(value);
  return 0;
}

template <typename Routine>
VwRoutine asRoutine(Routine r) {
  return reinterpret_cast<VwRoutine>(r);
}

// The receiver is the first user word, the read's guard (or 0) the second.
void install(const FilterLibrary &filter, SamProc *context, FilterCalls &calls, ReadGuard *guard) {
  const auto setUser = filter.routine<VwSetUserRtn>(VW_RTN_SET_USER);
  const auto set = filter.routine<VwSetSoRtnRtn>(VW_RTN_SET_SO_RTN);
  setUser(reinterpret_cast<VwUser>(&calls), reinterpret_cast<VwUser>(guard), context);
  const SoCharRtn own = calls.characterRoutine();
  set(SO_CHAR, own != nullptr ? asRoutine(own) : asRoutine(&onChar), context);
  set(SO_SPECIAL, asRoutine(&onSpecial), context);
  set(SO_ATTR, asRoutine(&onAttr), context);
  set(SO_INDENTS, asRoutine(&onIndents), context);
  set(SO_TABS_BEGIN, asRoutine(&onTabsBegin), context);
  set(SO_TAB, asRoutine(&onTab), context);
  set(SO_TABS_END, asRoutine(&onTabsEnd), context);
  set(SO_MARGINS, asRoutine(&onMargins), context);
  set(SO_BREAK, asRoutine(&onBreak), context);
  set(SO_SECTION, asRoutine(&onSection), context);
}

// The filter's character buffer tells the position of the next byte; once the data has ended it
// counts on with every byte asked for, so the last byte taken is kept inside the file.
class CharFilePosition : public ReadPosition {
 public:
  CharFilePosition(const FilterLibrary &filter, CharFile *file, const ReadSource &source)
      : filter_(filter), file_(file), source_(source) {}
  uint32_t fileOffset() const override { return filter_.charTell(file_); }
  int64_t lastByteOffset() const override {
    const uint64_t next = filter_.charTell(file_);
    if (next == 0 || source_.size == 0) return -1;
    return static_cast<int64_t>(std::min<uint64_t>(next, source_.size) - 1);
  }
  int64_t streamOffset() const override {
    if (source_.guard == nullptr) return -1;
    const uint64_t at = source_.guard->streamOffset();
    return at > 0 ? static_cast<int64_t>(at - 1) : 0;
  }

 private:
  const FilterLibrary &filter_;
  CharFile *file_;
  const ReadSource &source_;
};

// The FileInfo record, with room to spare beyond the ten bytes the filter writes.
struct HostFileInfo {
  FileInfo info;
  char room[64];
};

}  // namespace

ReadStatus readDocument(const FilterLibrary &filter, const ReadSource &source, FilterCalls &calls) {
  SamProc *context = filter.routine<VwAllocProcRtn>(VW_RTN_ALLOC_PROC)();
  if (context == nullptr) return ReadStatus::kOutOfMemory;
  BlockFile *file = source.guard != nullptr ? source.guard->file() : source.file;
  CharFile *charFile = nullptr;
  filter.routine<VwLocalUpRtn>(VW_RTN_LOCAL_UP)(file, &charFile, context);
  if (charFile == nullptr) {
    filter.routine<VwFreeProcRtn>(VW_RTN_FREE_PROC)(context);
    return ReadStatus::kOutOfMemory;
  }
  CharFilePosition position(filter, charFile, source);
  calls.position = &position;
  install(filter, context, calls, source.guard);

  HostFileInfo info{};
  filter.routine<VwStreamOpenRtn>(VW_RTN_STREAM_OPEN)(charFile, 0, 0, &info.info, context);
  // The reading state means something once the open has set it up.
  if (source.guard != nullptr) {
    source.guard->watch(context);
    source.guard->tell(&calls);
  }
  filter.routine<VwStreamSectionRtn>(VW_RTN_STREAM_SECTION)(charFile, context);
  const int32_t result = filter.routine<VwStreamReadRtn>(VW_RTN_STREAM_READ)(charFile, context);
  calls.finished(result);
  calls.position = nullptr;
  if (source.guard != nullptr) {
    source.guard->watch(nullptr);
    source.guard->tell(nullptr);
  }

  filter.routine<VwStreamCloseRtn>(VW_RTN_STREAM_CLOSE)(charFile, context);
  BlockFile *handedBack = nullptr;
  filter.routine<VwLocalDownRtn>(VW_RTN_LOCAL_DOWN)(charFile, &handedBack, context);
  filter.routine<VwFreeProcRtn>(VW_RTN_FREE_PROC)(context);
  return ReadStatus::kRead;
}

}  // namespace samna::convert
