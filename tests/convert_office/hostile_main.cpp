// SPDX-License-Identifier: BSD-2-Clause
// Writes a hostile document for measuring by hand:
//   convert_office_hostile toggles|breakless|repeated FILE [SIZE]
// SIZE: characters of the toggling paragraph (default 1048576), or the logical stream's bytes
// (default 52428800).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hostile_documents.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_office_hostile toggles|breakless|repeated FILE [SIZE]\n");
    return 2;
  }
  const std::string_view what = argv[1];
  const uint64_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  samna::test::Bytes bytes;
  if (what == "toggles") bytes = samna::test::togglingParagraph(size != 0 ? static_cast<uint32_t>(size) : 1u << 20);
  else if (what == "breakless") bytes = samna::test::breaklessStream(size != 0 ? size : 50u << 20);
  else if (what == "repeated") bytes = samna::test::repeatedToggles(size != 0 ? size : 50u << 20);
  else return 2;
  std::FILE *out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && wrote ? 0 : 1;
}
