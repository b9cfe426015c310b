// SPDX-License-Identifier: BSD-2-Clause
// The built-in charset tables of the web build are iconv's: every name `iconv -l` lists, and the
// same names written as people write them (lower case, with suffixes, spaces or slashes), give
// the native Charset::load's table or its error, byte for byte and word for word.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loading/charset.h"

namespace samna::test {
namespace {

using convert::Charset;

std::vector<std::string> listedNames() {
  std::vector<std::string> names;
  FILE *pipe = popen("iconv -l", "r");
  if (pipe == nullptr) return names;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  for (char &c : text) {
    if (c == ',') c = ' ';
  }
  std::istringstream words(text);
  std::set<std::string> unique;
  for (std::string word; words >> word;) {
    while (!word.empty() && word.back() == '/') word.pop_back();
    if (!word.empty()) unique.insert(word);
  }
  return {unique.begin(), unique.end()};
}

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Both loaders agree on `name`: the same table, or the same error.
void expectSame(const std::string &name) {
  std::string nativeError, tableError;
  const auto native = Charset::fromIconv(name, nativeError);
  const auto table = Charset::fromTables(name, tableError);
  ASSERT_EQ(native.has_value(), table.has_value()) << "'" << name << "': " << nativeError << " / " << tableError;
  if (!native) {
    EXPECT_EQ(tableError, nativeError) << name;
    return;
  }
  EXPECT_EQ(table->name, native->name);
  for (int b = 0; b < 256; ++b) {
    ASSERT_EQ(table->map[b], native->map[b]) << name << " byte " << b;
    ASSERT_EQ(table->replaced[b], native->replaced[b]) << name << " byte " << b;
  }
}

TEST(CharsetTables, EveryListedNameAsIconvHasIt) {
  const std::vector<std::string> names = listedNames();
  ASSERT_GT(names.size(), 900u) << "iconv -l lists too few names";
  size_t singleByte = 0;
  for (const std::string &name : names) {
    expectSame(name);
    std::string error;
    if (Charset::fromIconv(name, error)) ++singleByte;
  }
  EXPECT_GT(singleByte, 800u);
}

TEST(CharsetTables, NamesWrittenOtherwise) {
  for (const std::string &name : listedNames()) {
    for (const std::string &variant :
         {lower(name), name + "//TRANSLIT", lower(name) + "//IGNORE", name + ",", " " + name + " ", name + "/"}) {
      expectSame(variant);
    }
  }
}

TEST(CharsetTables, NamesIconvRefusesOrReadsItsOwnWay) {
  // A list laid out by hand, many names to a line.
  // clang-format off
  for (const std::string name :
       {"nope", "", " ", "//", "cp-437", "CP_437", "C/P437", "CP437/x", "CP437//x", "CP437///", "cp 437",
        "CP437:", ":CP437", "c.p437", "CP437\xc3\xbc", "ISO_8859-1:1987", "iso88591", "LATIN1//IGNORE//TRANSLIT",
        "CP437/ /", "cp437 //TRANSLIT", "UTF-8", "UTF-16", "ISO-2022-JP", "SHIFT_JIS", "CP1252", "KOI8-R"}) {
    // clang-format on
    expectSame(name);
  }
}

}  // namespace
}  // namespace samna::test
