// SPDX-License-Identifier: BSD-2-Clause
#include "info_support.h"

#include <algorithm>

#include "render/sink.h"
#include "samna/samna.h"

namespace samna::test {

Records sampleRecords() {
  Records r;
  r.bodyStart();
  r.ruler(writer::RulerRecord::identity({writer::RulerEntry::margins(10, 65, {{'T', 20}})}));
  r.text("Hello, world.\x11", 0x40, 1);
  r.pairs("Second\x11", 0x10);
  r.end();
  return r;
}

Bytes packed(const Records &records, const writer::PackOptions &options) {
  return writer::pack(records.bytes(), options).file;
}

convert::InfoReport inspectBytes(const Bytes &file) {
  host::MemoryFile memory(file);
  return convert::inspect(memory.file(), file.size());
}

namespace {

// The sink's output callback; `user` is the string that written() hands over.
int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

template <typename Write>
std::string written(Write write) {
  std::string out;
  convert::Sink sink(appendTo, &out);
  write(sink);
  // Whatever the sink still holds has to reach `out` before the string is returned.
  sink.flush();
  return out;
}

}  // namespace

std::string jsonOf(const convert::InfoReport &report, std::string_view name) {
  return written([&](convert::Sink &s) { convert::writeInfoJson(report, name, s); });
}

std::string textOf(const convert::InfoReport &report, std::string_view name) {
  return written([&](convert::Sink &s) { convert::writeInfoText(report, name, s); });
}

// Runs both readers over one BlockFile in lockstep and stops at the first byte on which they
// differ.
testing::AssertionResult sameStream(BlockFile *file, uint64_t size, uint64_t limit, bool mustEnd) {
  convert::info::BlockWalk walk(file, size);
  SamProc *context = VwAllocProc();
  CharFile *charFile = nullptr;
  VwLocalUp(file, &charFile, context);
  VwStreamOpen(charFile, 0, 0, nullptr, context);
  testing::AssertionResult result = testing::AssertionSuccess();
  uint64_t afterEnd = 0;
  for (uint64_t i = 0; i < limit && afterEnd < 3; ++i) {
    // Both positions are taken before the reads, because they name the byte about to be read;
    // afterwards they would already point past it.
    const uint64_t tell = VwCharTell(charFile);
    const uint64_t at = walk.fileOffset();
    const int32_t want = sam_getbyte(charFile, context);
    const int32_t got = walk.next();
    // Positions count only for a real byte. Past the end just the two return values are compared,
    // and they must stay equal for three reads in a row.
    if (want != got || (want >= 0 && tell != at) || (want >= 0 && walk.offset() != i + 1)) {
      result = testing::AssertionFailure() << "byte " << i << ": the filter gives " << want << " from " << tell
                                           << ", the walk " << got << " from " << at;
      break;
    }
    if (want < 0) ++afterEnd;
  }
  // An earlier mismatch keeps its own message. With `mustEnd` false, agreeing on the first `limit`
  // bytes is enough.
  if (result && mustEnd && afterEnd == 0) result = testing::AssertionFailure() << "no end within " << limit << " bytes";
  BlockFile *back = nullptr;
  // A mismatch leaves the loop by `break`, not by returning, so this cleanup runs in either case.
  // The context goes last, since closing the CharFile still uses it.
  VwLocalDown(charFile, &back, context);
  VwFreeProc(context);
  return result;
}

testing::AssertionResult sameStream(const Bytes &file) {
  host::MemoryFile memory(file);
  return sameStream(memory.file(), file.size());
}

}  // namespace samna::test
