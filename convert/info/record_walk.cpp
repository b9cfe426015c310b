// SPDX-License-Identifier: BSD-2-Clause
#include "info/record_walk.h"

#include <string>

#include "info/record_names.h"

namespace samna::convert::info {

int32_t RecordWalk::word() {
  // The low byte is read in a statement of its own because C++ does not fix the order in which
  // arguments are evaluated; two byte() calls in one argument list could swap the halves.
  const int32_t low = byte();
  return combineWord(low, byte());
}

Where RecordWalk::here() const {
  return {static_cast<int64_t>(walk_.offset()), static_cast<int64_t>(walk_.fileOffset())};
}

// Where the data ended: the last byte read, inside the file.
Where RecordWalk::lastByte() const {
  Where at = here();
  const auto size = static_cast<int64_t>(walk_.fileSize());
  if (at.file >= size) at.file = size - 1;
  // At the end the offset stands one past the last byte: after 600 bytes it is 600, and the last
  // byte is 599.
  if (at.stream > 0 && walk_.ended()) at.stream -= 1;
  return at;
}

void RecordWalk::run() {
  bool first = true;
  for (;;) {
    // Taken before the byte is read, so findings point at the marker itself.
    const Where at = here();
    const int32_t b = byte();
    if (b == kEndOfData) break;
    // Only the very first byte decides this; an empty stream leaves it false.
    if (first) out_.markerAtStart = b == kMarker;
    first = false;
    if (b != kMarker) {
      // Only the first stray byte of a run sets the position; the whole run becomes one finding.
      if (strayCount_++ == 0) strayStart_ = at;
      ++out_.strayBytes;
      continue;
    }
    // Reported before the record is read, which keeps the findings in stream order.
    strayRun(false);
    if (!record(at)) break;
  }
  finish();
}

void RecordWalk::strayRun(bool atEnd) {
  if (strayCount_ == 0) return;
  const std::string n = std::to_string(strayCount_);
  const char *what = strayCount_ == 1 ? " stray byte" : " stray bytes";
  const char *where = atEnd                     ? " at the end of the data"
                      : strayStart_.stream == 0 ? " before the first record"
                                                : " between records";
  findings_.damage(n + what + where, strayStart_);
  // Cleared so that the next run counts from zero and sets its own start.
  strayCount_ = 0;
}

void RecordWalk::finish() {
  strayRun(true);
  // Set before the return below, so that it holds however the walk ended.
  out_.streamBytes = walk_.offset();
  if (out_.endRecord) return;
  // Stopping at the limit says nothing about the file's own end, so a missing end record is
  // reported only without it.
  if (walk_.limited()) {
    findings_.stopped(limitMessage_.empty() ? "reading stopped at the stream limit" : limitMessage_, here());
  } else {
    findings_.conclude(
        "the document's data ends without its end record (the text may go on in data "
        "that is missing)",
        lastByte());
  }
}

// One record from its marker on; false when the stream ends with it.
bool RecordWalk::record(Where at) {
  const int32_t type = byte();
  if (type == kEndOfData) {
    findings_.damage("a record marker is the last byte of the data", at);
    return false;
  }
  // Counted before the payload is read, so a record cut short counts too.
  ++out_.records[static_cast<uint8_t>(type)];
  if (type == kTypeEnd) {
    out_.endRecord = true;
    return false;
  }
  if (type == kTypeTextLine && out_.bodyStart) {
    textLine(at);
  } else {
    lengthRecord(type, at);
  }
  if (!walk_.ended()) return true;
  // A record interrupted by the limit is not damaged, so nothing is reported for it here.
  if (!walk_.limited()) {
    findings_.damage(recordInWords(type) + " is cut short by the end of the data", at);
  }
  return false;
}

// A record the scanner takes whole, by its length: the body start, a ruler, any other type.
// The length counts down as an unsigned 16-bit number.
void RecordWalk::lengthRecord(int32_t type, Where at) {
  // The length is kept in two readings: FF FF is -1 when the ruler compares it and 65535 when it
  // is skipped.
  const int32_t length = static_cast<int16_t>(word());
  uint16_t toSkip = static_cast<uint16_t>(length);
  if (type == kTypeBodyStart) {
    out_.bodyStart = true;
  } else if (type == kTypeRuler) {
    // The ruler reads its own entries, so only what it leaves over is skipped below.
    toSkip = ruler(length, at);
  } else if (type == kTypeTextLine) {
    findings_.count(Tally::kLineBeforeBody, 0, at);
  } else {
    findings_.count(Tally::kSkippedType, static_cast<uint32_t>(type), at);
  }
  skip(toSkip);
}

void RecordWalk::skip(uint32_t n) {
  while (n != 0) {
    // One call may take fewer bytes than asked, hence the loop; 0 means no more can be had, and
    // going on would never end.
    const uint32_t taken = walk_.take(n, [](std::span<const uint8_t>) {});
    if (taken == 0) return;
    n -= taken;
  }
}

}  // namespace samna::convert::info
