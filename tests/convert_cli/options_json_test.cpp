// SPDX-License-Identifier: BSD-2-Clause
// The report header's options: JSON strings escaped, any bytes made into well-formed UTF-8.
#include "options_json.h"

#include <gtest/gtest.h>

namespace samna::cli {
namespace {

// Compares whole output strings: first jsonString on single values, then optionsJson on a set of
// options, where the strings pass through the same kind of escaping.
TEST(JsonString, Escapes) {
  const struct {
    // A std::string and not a C string, so that the case with a zero byte keeps all its five
    // bytes.
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tab\tline\nret\r", "\"tab\\tline\\nret\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // Bytes of another encoding, cut sequences, overlong forms and surrogates.
      {"caf\xE9", "\"caf\xEF\xBF\xBD\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  // Each byte that belongs to no valid sequence becomes its own U+FFFD: the cut pair E2 82 gives
  // two, and F4 90 80 80, beyond U+10FFFF, gives four.
  for (const auto &c : cases) EXPECT_EQ(jsonString(c.bytes), c.expected) << c.bytes;
}

TEST(OptionsJson, EveryOptionOfTheRun) {
  // Options left unset must appear as well, with their default or null.
  ConvertOptions options;
  options.to = "html";
  options.output = "out\"put";
  options.folders = {"archive", "old"};
  options.skipExisting = true;
  options.widthColumns = 72;
  options.streamLimit = 1000;
  // The job count is passed separately, and the comparison also fixes the order of the keys.
  EXPECT_EQ(optionsJson(options, 4),
            "{\"to\":\"html\",\"charset\":\"CP437\",\"width\":72,\"offsets\":false,\"layout\":false,"
            "\"strict\":false,\"skip_existing\":true,\"accept_any\":false,\"dry_run\":false,\"salvage\":null,"
            "\"max_stream\":1000,\"output\":\"out\\\"put\","
            "\"recursive\":[\"archive\",\"old\"],\"filter\":null,\"jobs\":4}");
}

}  // namespace
}  // namespace samna::cli
