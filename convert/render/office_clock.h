// SPDX-License-Identifier: BSD-2-Clause
// When a document was converted, as the office packages record it: the time SOURCE_DATE_EPOCH
// gives when it is set, so that two conversions of one document give the same bytes, else now.
#pragma once

#include <cstdint>
#include <string>

namespace samna::convert {

// Seconds since 1970 UTC.
int64_t conversionTime();

// "2024-05-06T07:08:09Z".
std::string isoDateTime(int64_t seconds);

// A zip entry's time stamp: the date and time fields of the entry, read as UTC, clamped to the
// years a zip file can hold (1980 to 2107).
struct DosDateTime {
  uint16_t time = 0;
  uint16_t date = 0;
};
DosDateTime dosDateTime(int64_t seconds);

}  // namespace samna::convert
