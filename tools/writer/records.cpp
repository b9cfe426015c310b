// SPDX-License-Identifier: BSD-2-Clause
#include "samna_writer/records.h"

namespace samna::writer {
namespace {

// Serializes a record stream into a growing byte buffer. The payload functions turn a ruler or
// line description into bytes, and Records puts the marker, type and length word in front and
// appends the result, returning itself so that calls chain in stream order. Counts and lengths
// follow from the content unless the description states its own, in which case the stated number
// is written and the content is not adjusted to it.
constexpr size_t kLineHeaderSkipped = 12;
constexpr size_t kRulerSkipped = 96;
constexpr int16_t kEntryWords = 6;

void putWord(Bytes &out, uint16_t word) {
  out.push_back(static_cast<uint8_t>(word & 0xFF));
  out.push_back(static_cast<uint8_t>(word >> 8));
}

void append(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

// Writes 14 bytes: the format, 12 zeros and the text flag.
void putLineStart(Bytes &out, uint8_t format, uint8_t hasText) {
  out.push_back(format);
  out.resize(out.size() + kLineHeaderSkipped, 0);
  out.push_back(hasText);
}

void putEntry(Bytes &out, const RulerEntry &entry) {
  // The count is in words and leaves itself out. Margins with two tabs make 6 + 4 = 10, matching
  // the 12 zero bytes and 8 pair bytes that follow. A stated count other than 0 does not change
  // what follows.
  const int16_t count = entry.count.value_or(static_cast<int16_t>(kEntryWords + entry.pairs.size()));
  putWord(out, static_cast<uint16_t>(count));
  if (count == 0) return;
  for (int16_t i = 0; i < kEntryWords; ++i) putWord(out, 0);
  for (const RulerPair &p : entry.pairs) {
    out.push_back(p.code);
    out.push_back(p.value);
  }
}

}  // namespace

RulerEntry RulerEntry::margins(uint8_t left, uint8_t right, std::vector<RulerPair> tabs) {
  RulerEntry entry;
  entry.pairs.push_back({'L', left});
  entry.pairs.push_back({'R', right});
  entry.pairs.insert(entry.pairs.end(), tabs.begin(), tabs.end());
  return entry;
}

RulerRecord RulerRecord::identity(std::vector<RulerEntry> entries) {
  RulerRecord ruler;
  // Formats beyond the number of entries keep 0, and entries past the 60th are written but get no
  // format number.
  for (size_t f = 0; f < entries.size() && f < ruler.formatMap.size(); ++f) {
    ruler.formatMap[f] = static_cast<uint8_t>(f + 1);
  }
  // Moved only now, since the loop above still needs the size.
  ruler.entries = std::move(entries);
  return ruler;
}

Bytes rulerPayload(const RulerRecord &ruler) {
  Bytes out(ruler.formatMap.begin(), ruler.formatMap.end());
  // The first entry therefore starts at byte 60 + 96 = 156.
  out.insert(out.end(), kRulerSkipped, 0);
  for (const RulerEntry &entry : ruler.entries) putEntry(out, entry);
  append(out, ruler.tail);
  return out;
}

Bytes linePayload(const TextLine &line) {
  Bytes out;
  putLineStart(out, line.format, line.hasText);
  // The codes start at byte 16, after the 14-byte start and this word.
  putWord(out, static_cast<uint16_t>(line.textLength.value_or(static_cast<int16_t>(line.codes.size()))));
  append(out, line.codes);
  for (const Run &run : line.runs) {
    out.push_back(run.attr);
    out.push_back(run.length);
  }
  append(out, line.tail);
  return out;
}

Bytes linePayload(const PairsLine &line) {
  Bytes out;
  putLineStart(out, line.format, 0);
  for (const Pair &p : line.pairs) {
    out.push_back(p.code);
    out.push_back(p.attr);
  }
  // Three pairs give 14 + 6 + 2 = 22 bytes, and 22 / 2 - 8 = 3. A third tail byte makes 23, which
  // integer division still turns into 3.
  out.insert(out.end(), line.oddLength ? 3 : 2, 0);
  return out;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Records &Records::raw(const Bytes &bytes) {
  append(bytes_, bytes);
  return *this;
}

Records &Records::record(uint8_t type, const Bytes &payload) {
  return record(type, static_cast<uint16_t>(payload.size()), payload);
}

// The stated length is written as given, without comparing it to the payload, so the two can
// differ on purpose.
Records &Records::record(uint8_t type, uint16_t statedLength, const Bytes &payload) {
  bytes_.push_back(kMarker);
  bytes_.push_back(type);
  putWord(bytes_, statedLength);
  append(bytes_, payload);
  return *this;
}

Records &Records::bodyStart(const Bytes &payload) { return record(kBodyStart, payload); }

Records &Records::ruler(const RulerRecord &ruler) {
  const Bytes payload = rulerPayload(ruler);
  return record(kRuler, ruler.length.value_or(static_cast<uint16_t>(payload.size())), payload);
}

Records &Records::line(const TextLine &line) {
  const Bytes payload = linePayload(line);
  return record(kTextLine, line.length.value_or(static_cast<uint16_t>(payload.size())), payload);
}

Records &Records::line(const PairsLine &line) {
  const Bytes payload = linePayload(line);
  return record(kTextLine, line.length.value_or(static_cast<uint16_t>(payload.size())), payload);
}

Records &Records::text(std::string_view codes, uint8_t attr, uint8_t format) {
  TextLine line;
  line.format = format;
  line.codes = bytesOf(codes);
  // Runs of at most 255 characters; a line without codes still has its first run.
  size_t left = codes.size();
  // 300 codes give runs of 255 and 45; no codes give one run of length 0.
  do {
    const size_t length = left > 255 ? 255 : left;
    line.runs.push_back({attr, static_cast<uint8_t>(length)});
    left -= length;
  } while (left > 0);
  // The local variable hides the method of the same name, hence this->.
  return this->line(line);
}

Records &Records::pairs(std::string_view codes, uint8_t attr, uint8_t format) {
  PairsLine line;
  line.format = format;
  for (char c : codes) line.pairs.push_back({static_cast<uint8_t>(c), attr});
  return this->line(line);
}

Records &Records::end() {
  // The end record is just these two bytes, with no length word, so it does not go through record.
  bytes_.push_back(kMarker);
  bytes_.push_back(kEnd);
  return *this;
}

}  // namespace samna::writer
