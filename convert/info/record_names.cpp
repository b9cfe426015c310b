// SPDX-License-Identifier: BSD-2-Clause
#include "info/record_names.h"

#include "info/format.h"

namespace samna::convert::info {

// These words are also the keys of the JSON "records" object, so changing one changes what scripts
// read.
std::string recordTypeName(uint8_t type) {
  switch (type) {
    case kTypeTextLine: return "text_line";
    case kTypeRuler: return "ruler";
    case kTypeBodyStart: return "body_start";
    case kTypeEnd: return "end";
    default: return std::to_string(type);
  }
}

// The end record has no phrase: RecordWalk::record() returns on it before it could ask for one.
std::string recordInWords(int32_t type) {
  switch (type) {
    case kTypeTextLine: return "a text line record";
    case kTypeRuler: return "a ruler record";
    case kTypeBodyStart: return "a body start record";
    default: return "a record of type " + std::to_string(type);
  }
}

}  // namespace samna::convert::info
