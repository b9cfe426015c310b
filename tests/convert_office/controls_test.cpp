// SPDX-License-Identifier: BSD-2-Clause
// No XML part of an office package holds a C0 or C1 control character: the document with every
// character code, converted under the DOS and the ISO and Windows charsets, scanned part by part.
#include <gtest/gtest.h>

#include "converting.h"
#include "office_support.h"

namespace samna::test {
namespace {

// The first control character in UTF-8 text other than the line end XML parts are written with;
// 0 when there is none, -1 when the text is not UTF-8.
int32_t firstControl(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    const size_t extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 4;
    if (extra == 4 || i + extra >= s.size()) return -1;
    int32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    i += extra + 1;
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F)) return c;
  }
  return 0;
}

class EveryCode : public testing::TestWithParam<const char *> {};

TEST_P(EveryCode, NoControlCharacterInAnyPart) {
  ConverterPtr converter = makeConverter(GetParam());
  ASSERT_EQ(samna_converter_status(converter.get()), SAMNA_OK) << samna_converter_error(converter.get());
  for (int format : {SAMNA_FORMAT_ODT, SAMNA_FORMAT_DOCX}) {
    const Converted c = convertFile(converter.get(), SAMNA_EXAMPLES "/every-code.sam", format);
    ASSERT_EQ(c.status, SAMNA_OK) << c.message;
    const std::vector<PackageEntry> entries = readPackage(c.output);
    ASSERT_FALSE(entries.empty());
    for (const PackageEntry &e : entries) {
      EXPECT_EQ(firstControl(e.data), 0) << samna_format_name(format) << " " << e.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, EveryCode, testing::Values("CP437", "CP850", "ISO-8859-1", "CP1252"));

}  // namespace
}  // namespace samna::test
