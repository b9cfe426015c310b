// SPDX-License-Identifier: BSD-2-Clause
// The library's reader against the reference that takes every byte on its own: the same trace,
// call for call, state for state and host operation for host operation, for documents whose
// lines meet block and buffer boundaries at every offset, cut short anywhere, and for every
// document of the fuzz corpus, under hosts that stop, restore, read short and fail to tell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boundary_documents.h"
#include "comparison.h"
#include "reference.h"
#include "samna_writer/container.h"

namespace samna::test {
namespace {

using reference::HostBehaviour;

struct Case {
  const char *name;
  HostBehaviour host;
  uint32_t leadStep;  // documents with every leadStep-th lead length
  uint32_t shuffle;   // 0: blocks in file order
};

constexpr uint32_t kLeads = 520;  // a whole block's worth of line starts, and a little more

const Case kCases[] = {
    {"one call", {}, 1, 0},
    {"defaults, paragraph steps", {.everyRoutine = false, .stopEvery = 1}, 1, 0},
    {"short reads, failing tells", {.readSize = 700, .failTellEvery = 3}, 3, 0},
    {"restores", {.stopEvery = 2, .restores = true}, 3, 0},
    {"shuffled, short reads", {.readSize = 1000}, 3, 1987},
    {"shuffled, defaults, restores", {.everyRoutine = false, .stopEvery = 3, .readSize = 333, .restores = true}, 5, 41},
};

// What both readers give for a file under one host; fails the test where they part.
void expectSame(const std::vector<uint8_t> &file, const HostBehaviour &host, const std::string &what) {
  const std::string expected = reference::trace(file, host, &reference::streamRead);
  const std::string actual = reference::trace(file, host, &VwStreamRead);
  ASSERT_EQ(reference::difference(expected, actual), "") << what;
}

TEST(Differential, TraceShowsCallsStateAndHostOperations) {
  const std::string t = reference::trace(boundaryFile(0, 0), {}, &VwStreamRead);
  for (const char *part : {"char 97 | avail", "attr ", "tab ", "margins ", "break 1 0", "break 2 0",
                           "read 2048 -> 2048", "tell -> ", "seek 0 ", "read -> 0 | avail"}) {
    EXPECT_NE(t.find(part), std::string::npos) << part;
  }
}

TEST(Differential, LinesAtEveryOffsetOfBlocksAndBuffers) {
  for (const Case &c : kCases) {
    for (uint32_t lead = 0; lead < kLeads; lead += c.leadStep) {
      expectSame(boundaryFile(lead, c.shuffle), c.host, std::string(c.name) + ", lead " + std::to_string(lead));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Differential, DocumentsCutShort) {
  const std::vector<uint8_t> whole = boundaryFile(37, 0);
  for (const Case &c : kCases) {
    for (size_t size = 0; size < whole.size(); size += 61 * c.leadStep) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      expectSame(cut, c.host, std::string(c.name) + ", cut at " + std::to_string(size));
      if (HasFatalFailure()) return;
    }
  }
}

std::vector<uint8_t> contents(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of one target's committed corpus, each turned into a document by `toFile`.
template <typename ToFile>
void expectSameOverCorpus(const char *target, ToFile toFile) {
  const std::filesystem::path folder = std::filesystem::path(SAMNA_FUZZ_CORPUS) / target;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  size_t files = 0;
  // The corpora hold their own damage and block orders: one call, short reads with failing
  // tells, and paragraph steps with restores over default routines cover the hosts.
  const Case *hosts[] = {&kCases[0], &kCases[2], &kCases[5]};
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::vector<uint8_t> file = toFile(contents(entry.path()));
    for (const Case *host : hosts) {
      const Case &c = *host;
      expectSame(file, c.host, std::string(c.name) + ", " + entry.path().filename().string());
      if (::testing::Test::HasFatalFailure()) return;
    }
    ++files;
  }
  EXPECT_GT(files, 0u);
}

// fuzz_document: an 8-byte host script, then the file.
TEST(Differential, DocumentCorpus) {
  expectSameOverCorpus("fuzz_document", [](const std::vector<uint8_t> &input) {
    constexpr size_t kScript = 8;
    return input.size() < kScript ? std::vector<uint8_t>{} : std::vector<uint8_t>(input.begin() + kScript, input.end());
  });
}

// fuzz_line_header: a control byte, then a record stream, laid out in blocks here.
TEST(Differential, RecordStreamCorpus) {
  expectSameOverCorpus("fuzz_line_header", [](const std::vector<uint8_t> &input) {
    if (input.empty()) return std::vector<uint8_t>{};
    return writer::pack(std::vector<uint8_t>(input.begin() + 1, input.end())).file;
  });
}

}  // namespace
}  // namespace samna::test
