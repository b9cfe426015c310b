// SPDX-License-Identifier: BSD-2-Clause
// The logical byte stream and the attribute byte, one step at a time.
#include "interface/output.h"
#include "reference.h"
#include "storage/layout.h"
#include "text/attributes.h"

namespace samna::reference {

// The offset advances even at end of data, but only a real byte can complete a block, so past the
// end it counts beyond kBlockSize. The addition is unsigned to avoid signed overflow.
int32_t getByte(CharFile *f, SamProc *context) {
  const int32_t byte = VwCharGet(f);
  int16_t &offset = context->data.save.blockOffset;
  offset = static_cast<int16_t>(static_cast<uint16_t>(offset) + 1u);
  if (offset == static_cast<int16_t>(storage::kBlockSize) && byte >= 0) {
    nxtblk(f, context);
    offset = 0;
  }
  return byte;
}

// Separate locals fix the order of the two reads; argument evaluation order would not.
int32_t getWord(CharFile *f, SamProc *context) {
  const int32_t low = getByte(f, context);
  const int32_t high = getByte(f, context);
  return storage::combineWord(low, high);
}

namespace {

constexpr text::AttributeBit kApplyOrder[] = {
    {0x40, SO_ATTR_2}, {0x08, SO_ATTR_11}, {0x04, SO_ATTR_10}, {0x20, SO_ATTR_4}, {0x10, SO_ATTR_5}};

}  // namespace

void setAttributes(int16_t attribute, SamProc *context) {
  if ((attribute & text::kAttrIgnored) != 0) return;
  uint8_t &on = context->data.save.attrBits;
  for (const text::AttributeBit &a : kApplyOrder) {
    // Bits go off only when the whole attribute is 0: with 0x48 on, attribute 0x08 changes
    // nothing, while 0 turns off 0x40 and then 0x08.
    if ((on & a.bit) != 0 && attribute == 0) {
      on = static_cast<uint8_t>(on & ~a.bit);
      out::soAttr(context, a.code, 0);
    } else if ((on & a.bit) == 0 && (attribute & a.bit) != 0) {
      on = static_cast<uint8_t>(on | a.bit);
      out::soAttr(context, a.code, 1);
    }
  }
}

}  // namespace samna::reference
