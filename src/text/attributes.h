// The attribute byte: five bits that switch character attributes.
#pragma once

#include <cstdint>

namespace samna::text {

inline constexpr int32_t kAttrIgnored = 0x01;  // a byte with this bit changes nothing

struct AttributeBit {
  uint8_t bit;
  int32_t code;  // the SoAttr code
};

}  // namespace samna::text
