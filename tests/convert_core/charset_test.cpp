// SPDX-License-Identifier: BSD-2-Clause
// Document bytes through the charset table: the DOS code page's glyphs for its control codes,
// U+FFFD with a warning where a charset has no character, and unusable charsets refused.
#include <gtest/gtest.h>

#include <string>

#include "converting.h"

namespace samna::test {
namespace {

using writer::Records;

Converted textOf(const std::string &codes, const char *charset) {
  Records body;
  body.text(codes + "\x11");
  return convertBytes(documentOf(body), SAMNA_FORMAT_TEXT, {}, charset);
}

struct CharsetCase {
  const char *charset;
  std::string codes;
  std::string text;
  bool replaced;
};

class Charsets : public testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, MapEachByteThroughTheTable) {
  const CharsetCase &c = GetParam();
  const Converted converted = textOf(c.codes, c.charset);
  EXPECT_EQ(converted.status, SAMNA_OK) << converted.message;
  EXPECT_EQ(converted.output, c.text + "\n");
  bool warned = false;
  for (const std::string &w : converted.warnings) warned |= w.rfind("charset: ", 0) == 0;
  EXPECT_EQ(warned, c.replaced);
}

INSTANTIATE_TEST_SUITE_P(Table, Charsets,
                         testing::Values(
                             // The default, the DOS code page 437: box drawing, accents, and glyphs for control codes.
                             CharsetCase{nullptr, "\x82t\xE9 \xC9\xCD\xBB", "\u00E9t\u0398 \u2554\u2550\u2557", false},
                             CharsetCase{"CP437", "\x03\x07\x0E\x7F", "\u2665\u2022\u266B\u2302", false},
                             CharsetCase{"CP850", "\x03\x80\xD5", "\u2665\u00C7\u0131", false},
                             // Latin-1 has control characters at 128 to 159 and below 32: U+FFFD, with a warning.
                             CharsetCase{"ISO-8859-1", "caf\xE9 \x85\x03", "caf\u00E9 \uFFFD\uFFFD", true},
                             // Windows-1252 leaves 0x81 undefined.
                             CharsetCase{"CP1252", "\x80\x81\x93", "\u20AC\uFFFD\u201C", true}));

TEST(CharsetRefusal, UnknownAndMultiByteCharsetsAreRefusedBeforeAnyFile) {
  for (const char *name : {"NO-SUCH-CHARSET", "UTF-8", "UTF-16", "SHIFT_JIS"}) {
    ConverterPtr converter = makeConverter(name);
    EXPECT_EQ(samna_converter_status(converter.get()), SAMNA_ERROR_CHARSET) << name;
    EXPECT_NE(std::string(samna_converter_error(converter.get())).find(name), std::string::npos);
  }
}

}  // namespace
}  // namespace samna::test
