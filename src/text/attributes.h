// SPDX-License-Identifier: BSD-2-Clause
// The attribute byte: five bits that switch character attributes.
#pragma once

#include <cstdint>

#include "interface/samproc.h"

namespace samna::text {

inline constexpr int32_t kAttrIgnored = 0x01;   // a byte with this bit changes nothing
inline constexpr uint8_t kAttrSwitches = 0x7C;  // the five bits that switch attributes

struct AttributeBit {
  uint8_t bit;
  int32_t code;  // the SoAttr code
};

// SetAttributes where it can change something: every switch it turns on or off, reported.
void applyAttributes(int16_t attribute, SamProc *context);

// SetAttributes: a byte of 0 turns every attribute off, any other byte turns its bits on; a byte
// with the ignored bit, and one that finds the state as it would leave it, change nothing and
// report nothing, so they cost one test.
inline void setAttributes(int16_t attribute, SamProc *context) {
  const uint8_t on = context->data.save.attrBits & kAttrSwitches;
  const bool changes = attribute == 0 ? on != 0 : (attribute & ~on & kAttrSwitches) != 0;
  if (changes && (attribute & kAttrIgnored) == 0) applyAttributes(attribute, context);
}

// CheckAttributes: the state of all five.
void reportAttributes(SamProc *context);

}  // namespace samna::text
