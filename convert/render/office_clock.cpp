// SPDX-License-Identifier: BSD-2-Clause
#include "render/office_clock.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace samna::convert {
namespace {

// Chooses the time of a conversion and formats it for XML metadata and for zip entries. Both
// formats go through utc(), so the local time zone never shifts them. The environment is read anew
// at each conversionTime() call.
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = kDosFirstYear + 127;

// The value of SOURCE_DATE_EPOCH when it is a whole number of seconds.
bool sourceDateEpoch(int64_t &seconds) {
  const char *value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return false;
  const char *end = value + std::strlen(value);
  const auto r = std::from_chars(value, end, seconds);
  // Trailing characters or a number too large for 64 bits make the value count as unset.
  return r.ec == std::errc() && r.ptr == end;
}

std::tm utc(int64_t seconds) {
  std::tm parts{};
  const auto t = static_cast<std::time_t>(seconds);
  gmtime_r(&t, &parts);
  return parts;
}

}  // namespace

int64_t conversionTime() {
  int64_t seconds = 0;
  if (sourceDateEpoch(seconds)) return seconds;
  return static_cast<int64_t>(std::time(nullptr));
}

std::string isoDateTime(int64_t seconds) {
  const std::tm t = utc(seconds);
  // Six ints of at most 11 characters, six separators and the terminator need 73 bytes.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

DosDateTime dosDateTime(int64_t seconds) {
  const std::tm t = utc(seconds);
  const int year = t.tm_year + 1900;
  // Midnight on 1 January 1980.
  if (year < kDosFirstYear) return {0, static_cast<uint16_t>((1 << 5) | 1)};
  if (year > kDosLastYear) {
    // The last moment the fields can hold: 23:59:58 on 31 December 2107.
    return {static_cast<uint16_t>((23 << 11) | (59 << 5) | 29), static_cast<uint16_t>((127 << 9) | (12 << 5) | 31)};
  }
  DosDateTime dos;
  // Seconds are stored halved: 07:08:09 keeps 4 and reads back as 07:08:08.
  dos.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  dos.date = static_cast<uint16_t>(((year - kDosFirstYear) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  return dos;
}

}  // namespace samna::convert
