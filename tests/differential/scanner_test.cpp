// SPDX-License-Identifier: BSD-2-Clause
// The record scanner as a host calls it, GetLineLength keeping 200 codes, against the reference
// scanner: every header, the codes kept, the context and buffer after every call, the output
// calls and the host operations, over the boundary documents and documents cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "boundary_documents.h"
#include "documents.h"
#include "reference.h"

namespace samna::test {
namespace {

// Runs two record scanners over the same file, each in a fresh session, and compares what they
// leave behind. libraryScan and referenceScan wrap them in one signature, scanAll turns the
// result, header, codes and buffer state of each call into one string, and expectSame demands
// equal strings. Each scan goes on from where the call before it stopped, so an early divergence
// can carry into later entries.
constexpr uint32_t kCodesKept = 200;
constexpr int kMaxLines = 200;
constexpr uint8_t kGuard = 0xA7;

using ScanRoutine = int32_t (*)(CharFile *, text::LineHeader &, uint8_t *, SamProc *);

int32_t libraryScan(CharFile *f, text::LineHeader &line, uint8_t *codes, SamProc *context) {
  int16_t used = 0, length = 0, count = 0, hasText = 0, attr = 0, run = 0;
  const int32_t result = GetLineLength(f, &used, &length, &count, codes, &hasText, &attr, &run, context);
  line = {used, length, count, hasText, attr, run};
  return result;
}

int32_t referenceScan(CharFile *f, text::LineHeader &line, uint8_t *codes, SamProc *context) {
  const int32_t result = reference::scanLine(f, line, codes, kCodesKept, context);
  // GetLineLength hands its numbers back as int16_t, so the reference's are narrowed to match: a
  // count of 40000 would become -25536.
  line = {static_cast<int16_t>(line.recUsed),
          static_cast<int16_t>(line.recLength),
          static_cast<int16_t>(line.charCount),
          line.hasText,
          line.curAttr,
          static_cast<int16_t>(line.runCount)};
  return result;
}

// Every header of the document with what a host can see after each.
std::string scanAll(const std::vector<uint8_t> &file, ScanRoutine scan) {
  Session s(file);
  s.open();
  std::string out;
  for (int i = 0; i < kMaxLines; ++i) {
    text::LineHeader line;
    uint8_t codes[kCodesKept + 8];
    // The 8 extra bytes lie past the 200 codes kept. With the guard value filled in first, a write
    // beyond the limit or a slot left untouched by only one scanner shows up in the trace.
    std::memset(codes, kGuard, sizeof codes);
    const int32_t result = scan(s.charFile, line, codes, s.context);
    const CharFile &f = *s.charFile;
    // The read position goes in as an offset from buf, since the buffer's address may differ
    // between the two sessions.
    out += std::to_string(result) + " " + std::to_string(line.recUsed) + " " + std::to_string(line.recLength) + " " +
           std::to_string(line.charCount) + " " + std::to_string(line.hasText) + " " + std::to_string(line.curAttr) +
           " " + std::to_string(line.runCount) + " | " + std::to_string(f.avail) + " " + std::to_string(f.filled) +
           " " + std::to_string(f.base) + " " + std::to_string(f.next - f.buf) + " | ";
    out.append(reinterpret_cast<const char *>(codes), sizeof codes);
    out.append(reinterpret_cast<const char *>(&s.context->data), sizeof s.context->data);
    out += '\n';
    // The call that ends the scan is already recorded, so its result and header are compared too;
    // kMaxLines bounds a scan that keeps returning 0.
    if (result != 0) break;
  }
  const host::MemoryFile::Counts &c = s.memory.counts;
  out += s.text() + "\nhost " + std::to_string(c.reads) + " " + std::to_string(c.seeks) + " " +
         std::to_string(c.tells) + " at " + std::to_string(s.memory.position) + "\n";
  return out;
}

void expectSame(const std::vector<uint8_t> &file, const std::string &what) {
  // Comparing inside EXPECT_TRUE keeps the two traces, which hold raw bytes, out of the failure
  // message.
  EXPECT_TRUE(scanAll(file, &referenceScan) == scanAll(file, &libraryScan)) << what;
}

TEST(DifferentialScanner, HeadersAtEveryOffsetOfBlocks) {
  for (uint32_t lead = 0; lead < 520; lead += 2) {
    expectSame(boundaryFile(lead, 0), "lead " + std::to_string(lead));
    expectSame(boundaryFile(lead, 7), "shuffled, lead " + std::to_string(lead));
  }
}

TEST(DifferentialScanner, DocumentsCutShort) {
  const std::vector<uint8_t> whole = boundaryFile(11, 0);
  // The first cut is the empty file.
  for (size_t size = 0; size < whole.size(); size += 37) {
    expectSame({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)}, "cut at " + std::to_string(size));
  }
}

}  // namespace
}  // namespace samna::test
