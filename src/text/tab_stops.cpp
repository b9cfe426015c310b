// SPDX-License-Identifier: BSD-2-Clause
// Announcing a ruler's tab stops.
#include "interface/output.h"
#include "text/records.h"
#include "text/ruler.h"

namespace samna::text {

// Sends one ruler's row of code and position byte pairs to the host, one SoTabStop a pair, between
// begin and end calls. A ruler index out of range sends nothing, not even those two calls.
void putTabstops(int16_t ruler, SamProc *context) {
  if (ruler < 0 || ruler >= kRulerCount) return;
  const uint8_t *row = context->data.rulerTabs[ruler];
  samna::out::soTabsBegin(context);
  // A full row has no end code, so the size bound is tested before row[k] is read.
  for (int k = 0; k < kRulerTabPairBytes && row[k] != kTabListEnd; k += 2) {
    SoTabStop stop{};  // the unused bytes reach the host as 0
    const bool aligned = row[k] == kTabCodeAligned;
    stop.type = aligned ? SO_TAB_ALIGNED : SO_TAB_PLAIN;
    stop.alignChar = aligned ? kTabAlignChar : 0;
    stop.leader = 0;
    stop.position = static_cast<uint32_t>(samna::out::twips(row[k + 1]));
    samna::out::soTab(context, &stop);
  }
  samna::out::soTabsEnd(context);
}

}  // namespace samna::text

extern "C" int32_t PutTabstops(int16_t ruler, SamProc *context) {
  samna::text::putTabstops(ruler, context);
  return 0;
}
