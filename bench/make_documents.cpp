// SPDX-License-Identifier: BSD-2-Clause
// Writes the documents bench/compare measures on, all made with the project's writer:
//
//   make_documents prose FILE [MB]     about MB megabytes (default 15) of prose, its blocks
//                                      shuffled over IndexPages
//   make_documents long FILE [MB]      a logical stream of about MB megabytes (default 64): the
//                                      same blocks listed again on every IndexPage
//   make_documents folder DIR [N] [KB] N documents (default 300) of about KB kilobytes
//                                      (default 256) of prose each, each with a seed of its own
//   make_documents toggles FILE [PAGES] IndexPages (default 200) that each list the same 253
//                                      blocks of characters switching bold at every one
//   make_documents toggling FILE [N]   one paragraph of N characters (default 1048576), bold
//                                      switched at every one
//   make_documents breakless FILE [MB] a paragraph without a break of MB megabytes (default 50)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/hostile_documents.h"
#include "support/long_document.h"
#include "support/prose.h"

namespace {

using samna::bench::Bytes;

constexpr uint32_t kProseSeed = 1987;

bool save(const std::string &path, const Bytes &bytes) {
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && wrote;
}

uint64_t argumentOr(int argc, char **argv, int at, uint64_t otherwise) {
  return argc > at ? std::strtoull(argv[at], nullptr, 10) : otherwise;
}

bool prose(const std::string &path, uint64_t megabytes) {
  return save(path, samna::bench::shuffledProseFile(megabytes << 20, kProseSeed).file);
}

bool longStream(const std::string &path, uint64_t megabytes) {
  return save(path, samna::bench::longDocument(megabytes << 20).file);
}

bool folder(const std::string &dir, uint64_t count, uint64_t kilobytes) {
  for (uint64_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/doc%04llu.sam", static_cast<unsigned long long>(i));
    const auto seed = static_cast<uint32_t>(kProseSeed + i);
    if (!save(dir + name, samna::bench::shuffledProseFile(kilobytes << 10, seed).file)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: make_documents prose|long|breakless FILE [MB] | toggles FILE [PAGES] | toggling FILE [N] | "
                 "folder DIR [N] [KB]\n");
    return 2;
  }
  const std::string_view what = argv[1];
  const std::string where = argv[2];
  bool ok = false;
  if (what == "prose") ok = prose(where, argumentOr(argc, argv, 3, 15));
  else if (what == "long") ok = longStream(where, argumentOr(argc, argv, 3, 64));
  else if (what == "folder") ok = folder(where, argumentOr(argc, argv, 3, 300), argumentOr(argc, argv, 4, 256));
  else if (what == "toggles")
    ok = samna::bench::writeToggles(where, static_cast<uint32_t>(argumentOr(argc, argv, 3, 200)));
  else if (what == "toggling")
    ok = samna::bench::writeTogglingParagraph(where, static_cast<uint32_t>(argumentOr(argc, argv, 3, 1u << 20)));
  else if (what == "breakless")
    ok = samna::bench::writeBreakless(where, static_cast<uint32_t>(argumentOr(argc, argv, 3, 50)));
  else return std::fprintf(stderr, "make_documents: unknown kind %s\n", argv[1]), 2;
  if (!ok) std::fprintf(stderr, "make_documents: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
