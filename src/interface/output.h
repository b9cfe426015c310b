// SPDX-License-Identifier: BSD-2-Clause
// The output routine table, reached by id, and one typed call per output routine.
#pragma once

#include <cstdint>

#include "interface/samproc.h"

namespace samna::out {

// Position of an id's routine in SoTable (declared order: 1-13, 15, 16, 14, 17-65), or -1 for
// an id outside 1 to 65.
constexpr int tableIndex(int32_t id) {
  if (id < 1 || id > kSoTableSize) return -1;
  if (id == 14) return 15;
  if (id == 15 || id == 16) return id - 2;
  return id - 1;
}

static_assert(tableIndex(13) == 12 && tableIndex(15) == 13 && tableIndex(16) == 14);
static_assert(tableIndex(14) == 15 && tableIndex(17) == 16 && tableIndex(65) == 64);

inline VwRoutine dummyRoutine() { return reinterpret_cast<VwRoutine>(&SODummy); }

void resetTable(SamProc *context);

// Calls the routine installed for id with its own type and the user words; a slot that holds
// SODummy is not called and reads as 0.
template <typename... Args>
int32_t call(SamProc *context, int32_t id, Args... args) {
  VwRoutine routine = context->soTable[tableIndex(id)];
  if (routine == dummyRoutine()) return 0;
  using Typed = int32_t (*)(Args..., VwUser, VwUser);
  return reinterpret_cast<Typed>(routine)(args..., context->user1, context->user2);
}

inline constexpr int32_t kTwipsPerColumn = 144;

inline int32_t twips(int32_t columns) { return columns * kTwipsPerColumn; }

inline void soChar(SamProc *c, int32_t ch) { call<int32_t>(c, SO_CHAR, ch); }
inline void soSpecial(SamProc *c, int32_t a, int32_t b) { call<int32_t, int32_t>(c, SO_SPECIAL, a, b); }
inline void soAttr(SamProc *c, int32_t code, int32_t state) { call<int32_t, int32_t>(c, SO_ATTR, code, state); }
inline void soIndents(SamProc *c, int32_t left, int32_t right, int32_t first) {
  call<int32_t, int32_t, int32_t>(c, SO_INDENTS, left, right, first);
}
inline void soTabsBegin(SamProc *c) { call<>(c, SO_TABS_BEGIN); }
inline void soTabsEnd(SamProc *c) { call<>(c, SO_TABS_END); }
inline void soTab(SamProc *c, const SoTabStop *stop) { call<const SoTabStop *>(c, SO_TAB, stop); }
inline void soMargins(SamProc *c, int32_t left, int32_t right) { call<int32_t, int32_t>(c, SO_MARGINS, left, right); }
inline int32_t soBreak(SamProc *c, int32_t kind) { return call<int32_t, int32_t>(c, SO_BREAK, kind, 0); }
inline void soSection(SamProc *c) { call<int32_t>(c, SO_SECTION, 0); }

}  // namespace samna::out
