// SPDX-License-Identifier: BSD-2-Clause
// No output in any format holds a C0 or C1 control character other than the line ends and tabs
// the format uses, whatever the charset: a converted document written to a terminal cannot send
// it escape sequences. The sample document holds every code 0 to 255 and every character that
// markup reads as syntax.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "converting.h"

namespace samna::test {
namespace {

// The scalar values of a UTF-8 text; -1 for an invalid sequence.
std::vector<int32_t> decode(const std::string &s) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i++]);
    const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) {
      out.push_back(-1);
      continue;
    }
    int32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    out.push_back(c);
  }
  return out;
}

using Case = std::tuple<const char *, int>;

class EveryCode : public testing::TestWithParam<Case> {};

TEST_P(EveryCode, NoControlCharacterReachesTheOutput) {
  const auto [charset, format] = GetParam();
  ConverterPtr converter = makeConverter(charset);
  ASSERT_EQ(samna_converter_status(converter.get()), SAMNA_OK);
  const Converted c = convertFile(converter.get(), SAMNA_EXAMPLES "/every-code.sam", format);
  ASSERT_EQ(c.status, SAMNA_OK) << c.message;
  ASSERT_GT(c.output.size(), 1000u);
  size_t offset = 0;
  for (int32_t ch : decode(c.output)) {
    ASSERT_GE(ch, 0) << "invalid UTF-8 near character " << offset;
    const bool control = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    EXPECT_FALSE(control && ch != '\n' && ch != '\t' && ch != '\r')
        << "control character " << ch << " at character " << offset;
    ++offset;
  }
}

INSTANTIATE_TEST_SUITE_P(CharsetsAndFormats, EveryCode,
                         testing::Combine(testing::Values("CP437", "CP850", "ISO-8859-1", "CP1252"),
                                          testing::Values(SAMNA_FORMAT_TEXT, SAMNA_FORMAT_MARKDOWN, SAMNA_FORMAT_HTML,
                                                          SAMNA_FORMAT_RTF, SAMNA_FORMAT_EVENTS)));

}  // namespace
}  // namespace samna::test
