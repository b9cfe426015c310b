// SPDX-License-Identifier: BSD-2-Clause
// The shared library exports exactly what include/samna/convert.h declares, every name a
// function of the C interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> declaredNames() {
  std::ifstream in(SAMNA_CONVERT_HEADER);
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  // A declaration is SAMNA_CONVERT_API, its result type, then the name and its argument list.
  const std::regex declaration(R"(SAMNA_CONVERT_API\s+[^;(]*?\b(samna_[a-z0-9_]+)\s*\()");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// The defined dynamic symbols of the library, with their kinds, as binutils' nm reports them.
std::set<std::string> exportedNames(std::set<std::string> &notFunctions) {
  const std::string command = std::string("nm -D --defined-only ") + SAMNA_CONVERT_LIBRARY;
  FILE *pipe = popen(command.c_str(), "r");
  std::set<std::string> names;
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    if (name.empty() || name.starts_with('_')) continue;  // the toolchain's own (_init, _end...)
    names.insert(name);
    if (kind != "T") notFunctions.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

TEST(ConvertExports, TheLibraryExportsExactlyTheDeclaredInterface) {
  const std::set<std::string> declared = declaredNames();
  std::set<std::string> notFunctions;
  const std::set<std::string> exported = exportedNames(notFunctions);
  EXPECT_GE(declared.size(), 25u);
  EXPECT_EQ(exported, declared);
  EXPECT_TRUE(notFunctions.empty());
}

}  // namespace
