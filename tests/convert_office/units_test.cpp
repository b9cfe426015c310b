// SPDX-License-Identifier: BSD-2-Clause
// The office formats' small pieces: lengths in points, XML escaping of UTF-8 text, and the dates
// and zip time stamps of a conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "render/office_clock.h"
#include "render/xml_writer.h"

namespace samna::test {
namespace {

using convert::appendPoints;
using convert::appendXmlText;
using convert::dosDateTime;
using convert::isoDateTime;

struct PointsCase {
  int64_t twips;
  const char *points;
};

TEST(Units, TwipsBecomeExactPoints) {
  // A table laid out by hand.
  // clang-format off
  const PointsCase cases[] = {
      {0, "0pt"},         {1, "0.05pt"},       {2, "0.1pt"},         {20, "1pt"},
      {30, "1.5pt"},      {-30, "-1.5pt"},     {144, "7.2pt"},       {4320, "216pt"},
      {10800, "540pt"},   {-1, "-0.05pt"},     {int64_t{INT32_MAX}, "107374182.35pt"},
      {std::numeric_limits<int64_t>::min(), "-461168601842738790.4pt"},
  };
  // clang-format on
  for (const PointsCase &c : cases) {
    std::string out;
    appendPoints(out, c.twips);
    EXPECT_EQ(out, c.points) << c.twips;
  }
}

struct TextCase {
  const char *utf8;
  const char *xml;
};

TEST(Units, TextIsEscapedAndBadUtf8Replaced) {
  // A table laid out by hand.
  // clang-format off
  const TextCase cases[] = {
      {"plain", "plain"},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                   // a byte that starts nothing
      {"a\xC0\x80" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},    // overlong
      {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},            // cut short
      {"a\xED\xA0\x80" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},  // a surrogate
      {"a\x01\x1F\t\n\x7F" "b", "ab"},                       // controls
      {"a\xC2\x85" "b\xEF\xBF\xBE" "c", "abc"},              // C1 control, non-character
  };
  // clang-format on
  for (const TextCase &c : cases) {
    std::string out;
    appendXmlText(out, c.utf8);
    EXPECT_EQ(out, c.xml) << c.utf8;
  }
}

struct TimeCase {
  int64_t seconds;
  const char *iso;
  uint16_t dosTime, dosDate;
};

TEST(Units, DatesAndZipTimeStampsAreUtc) {
  const TimeCase cases[] = {
      {1700000000, "2023-11-14T22:13:20Z", (22 << 11) | (13 << 5) | 10, (43 << 9) | (11 << 5) | 14},
      {1700000001, "2023-11-14T22:13:21Z", (22 << 11) | (13 << 5) | 10, (43 << 9) | (11 << 5) | 14},
      {315532800, "1980-01-01T00:00:00Z", 0, (1 << 5) | 1},
      // Before 1980 and after 2107 a zip time stamp holds the nearest it can.
      {0, "1970-01-01T00:00:00Z", 0, (1 << 5) | 1},
      {4354819200, "2108-01-01T00:00:00Z", (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
  };
  for (const TimeCase &c : cases) {
    EXPECT_EQ(isoDateTime(c.seconds), c.iso);
    const convert::DosDateTime dos = dosDateTime(c.seconds);
    EXPECT_EQ(dos.time, c.dosTime) << c.iso;
    EXPECT_EQ(dos.date, c.dosDate) << c.iso;
  }
}

}  // namespace
}  // namespace samna::test
