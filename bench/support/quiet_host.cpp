#include "quiet_host.h"

namespace samna::bench {
namespace {

OutputCounts &of(VwUser user1) { return *reinterpret_cast<OutputCounts *>(user1); }

int32_t soChar(int32_t, VwUser u1, VwUser) {
  ++of(u1).chars;
  return 0;
}
int32_t soTwo(int32_t, int32_t, VwUser u1, VwUser) {
  ++of(u1).others;
  return 0;
}
int32_t soThree(int32_t, int32_t, int32_t, VwUser u1, VwUser) {
  ++of(u1).others;
  return 0;
}
int32_t soNone(VwUser u1, VwUser) {
  ++of(u1).others;
  return 0;
}
int32_t soTab(const SoTabStop *, VwUser u1, VwUser) {
  ++of(u1).others;
  return 0;
}
int32_t soSection(int32_t, VwUser u1, VwUser) {
  ++of(u1).others;
  return 0;
}
int32_t soBreak(int32_t kind, int32_t, VwUser u1, VwUser) {
  OutputCounts &c = of(u1);
  if (kind != SO_BREAK_PARAGRAPH) {
    c.ended = true;
    return 0;
  }
  ++c.paragraphs;
  return c.stopEvery != 0 && c.paragraphs % c.stopEvery == 0 ? 1 : 0;
}

template <typename Routine>
VwRoutine routine(Routine r) {
  return reinterpret_cast<VwRoutine>(r);
}

}  // namespace

void installQuietHost(SamProc *context, OutputCounts *counts) {
  VwSetUser(reinterpret_cast<VwUser>(counts), 0, context);
  VwSetSoRtn(SO_CHAR, routine(&soChar), context);
  VwSetSoRtn(SO_SPECIAL, routine(&soTwo), context);
  VwSetSoRtn(SO_ATTR, routine(&soTwo), context);
  VwSetSoRtn(SO_INDENTS, routine(&soThree), context);
  VwSetSoRtn(SO_TABS_BEGIN, routine(&soNone), context);
  VwSetSoRtn(SO_TABS_END, routine(&soNone), context);
  VwSetSoRtn(SO_TAB, routine(&soTab), context);
  VwSetSoRtn(SO_MARGINS, routine(&soTwo), context);
  VwSetSoRtn(SO_BREAK, routine(&soBreak), context);
  VwSetSoRtn(SO_SECTION, routine(&soSection), context);
}

QuietReader::QuietReader(std::vector<uint8_t> file) : memory(std::move(file)) {
  context = VwAllocProc();
  VwLocalUp(memory.file(), &charFile, context);
  installQuietHost(context, &counts);
}

QuietReader::~QuietReader() {
  BlockFile *file = nullptr;
  VwStreamClose(charFile, context);
  VwLocalDown(charFile, &file, context);
  VwFreeProc(context);
}

void QuietReader::open() {
  VwCharSeek(charFile, 0, VW_SEEK_SET);
  counts.ended = false;
  FileInfo info{};
  VwStreamOpen(charFile, 0, 0, &info, context);
  VwStreamSection(charFile, context);
}

uint32_t QuietReader::readToEnd() {
  uint32_t calls = 0;
  while (!counts.ended) {
    ++calls;
    if (VwStreamRead(charFile, context) != 0) break;
  }
  return calls;
}

void QuietReader::record(SamSave &save) {
  VwStreamTell(charFile, context);
  VwGetData(&save, context);
}

void QuietReader::restore(const SamSave &save) {
  VwSetData(&save, context);
  VwStreamSeek(charFile, context);
}

}  // namespace samna::bench
