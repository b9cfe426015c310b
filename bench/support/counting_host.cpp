// SPDX-License-Identifier: BSD-2-Clause
#include "counting_host.h"

namespace samna::bench {
namespace {

// The first user word is the address of the OutputCounts given to installCounting, so that object
// has to outlive every output call made through the context.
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
// A break of any kind but the paragraph one marks the document as ended and never asks for a stop.
int32_t soBreak(int32_t kind, int32_t, VwUser u1, VwUser) {
  OutputCounts &c = of(u1);
  if (kind != SO_BREAK_PARAGRAPH) {
    c.ended = true;
    return 0;
  }
  ++c.paragraphs;
  // The zero test comes first and keeps the remainder from dividing by zero. With stopEvery 3,
  // breaks 3, 6 and 9 return 1 and the others 0.
  return c.stopEvery != 0 && c.paragraphs % c.stopEvery == 0 ? 1 : 0;
}

// The cast drops the signature, so the compiler cannot check that a routine's parameters fit the
// SO_ number it is installed under.
template <typename Routine>
VwRoutine routine(Routine r) {
  return reinterpret_cast<VwRoutine>(r);
}

}  // namespace

void installCounting(VwSetUserRtn setUser, VwSetSoRtnRtn setRoutine, SamProc *context, OutputCounts *counts,
                     Installed which) {
  setUser(reinterpret_cast<VwUser>(counts), 0, context);
  setRoutine(SO_CHAR, routine(&soChar), context);
  setRoutine(SO_BREAK, routine(&soBreak), context);
  if (which == Installed::kCharAndBreak) return;
  setRoutine(SO_SPECIAL, routine(&soTwo), context);
  setRoutine(SO_ATTR, routine(&soTwo), context);
  setRoutine(SO_INDENTS, routine(&soThree), context);
  setRoutine(SO_TABS_BEGIN, routine(&soNone), context);
  setRoutine(SO_TABS_END, routine(&soNone), context);
  setRoutine(SO_TAB, routine(&soTab), context);
  setRoutine(SO_MARGINS, routine(&soTwo), context);
  setRoutine(SO_SECTION, routine(&soSection), context);
}

}  // namespace samna::bench
