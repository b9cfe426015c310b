// SPDX-License-Identifier: BSD-2-Clause
// Applying attribute bytes and reporting the attribute state to the host.
#include "text/attributes.h"

#include "interface/output.h"

namespace {

using samna::text::AttributeBit;

// The order in which an attribute byte is applied.
constexpr AttributeBit kApplyOrder[] = {
    {0x40, SO_ATTR_2}, {0x08, SO_ATTR_11}, {0x04, SO_ATTR_10}, {0x20, SO_ATTR_4}, {0x10, SO_ATTR_5}};

// The order in which the whole state is reported.
constexpr AttributeBit kReportOrder[] = {
    {0x40, SO_ATTR_2}, {0x20, SO_ATTR_4}, {0x10, SO_ATTR_5}, {0x08, SO_ATTR_11}, {0x04, SO_ATTR_10}};

}  // namespace

namespace samna::text {

// An attribute switches on with a byte that has its bit and off only with a byte of 0.
void applyAttributes(int16_t attribute, SamProc *context) {
  if ((attribute & kAttrIgnored) != 0) return;  // also end of data, -1
  uint8_t &on = context->data.save.attrBits;
  for (const AttributeBit &a : kApplyOrder) {
    if ((on & a.bit) != 0 && attribute == 0) {
      on = static_cast<uint8_t>(on & ~a.bit);
      samna::out::soAttr(context, a.code, 0);
    } else if ((on & a.bit) == 0 && (attribute & a.bit) != 0) {
      on = static_cast<uint8_t>(on | a.bit);
      samna::out::soAttr(context, a.code, 1);
    }
  }
}

void reportAttributes(SamProc *context) {
  const uint8_t on = context->data.save.attrBits;
  for (const AttributeBit &a : kReportOrder) {
    samna::out::soAttr(context, a.code, (on & a.bit) != 0 ? 1 : 0);
  }
}

}  // namespace samna::text

extern "C" int32_t SetAttributes(int16_t attribute, SamProc *context) {
  samna::text::applyAttributes(attribute, context);
  return 0;
}

extern "C" int32_t CheckAttributes(SamProc *context) {
  samna::text::reportAttributes(context);
  return 0;
}
