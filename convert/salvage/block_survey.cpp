// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/block_survey.h"

#include <algorithm>
#include <array>

namespace samna::convert::salvage {
namespace {

using info::kMarker;
using info::kTypeBodyStart;
using info::kTypeEnd;
using info::kTypeRuler;
using info::kTypeTextLine;

// A record that begins at a marker of the block, judged from the bytes the block holds of it.
struct Found {
  enum class Kind : uint8_t { kInvalid, kWhole, kCut, kEnd };
  Kind kind = Kind::kInvalid;
  uint32_t end = 0;     // kWhole: the offset just past it
  bool strong = false;  // whole, of a type the reader acts on, its fields consistent
  bool text = false;    // a text line with characters
};

// Walks the runs of a text-variant line as the reader does, over the bytes the block holds;
// false when the runs that lie in the block take more than the record's length.
bool runsFit(const uint8_t *b, uint32_t runsAt, int32_t t, uint32_t length, bool &whole) {
  whole = false;
  auto pairAt = [&](uint32_t at, int32_t &attribute, int32_t &count) {
    if (at + kRunBytes > kBlockSize) return false;
    attribute = b[at];
    count = b[at + 1];
    return true;
  };
  int32_t attribute = 0, runCount = 0;
  if (!pairAt(runsAt, attribute, runCount)) return true;
  bool plausible = plausibleAttribute(static_cast<uint8_t>(attribute));
  uint32_t used = static_cast<uint32_t>(kTextLineMinimum + t);
  uint32_t at = runsAt + kRunBytes;
  for (int32_t k = 0; k < t;) {
    if (runCount == 0) {
      if (!pairAt(at, attribute, runCount)) return true;
      plausible = plausible && plausibleAttribute(static_cast<uint8_t>(attribute));
      at += kRunBytes;
      used += kRunBytes;
    }
    if (runCount <= 0) break;
    const int32_t covered = std::min(runCount, t - k);
    k += covered;
    runCount -= covered;
  }
  whole = plausible;
  return used <= length;
}

Found textLineAt(const uint8_t *b, uint32_t p, uint32_t length) {
  Found f;
  if (length < kPairsAt - kEnvelopeBytes + 2) return f;  // shorter than a header of no pairs
  f.end = p + kEnvelopeBytes + length;
  const bool whole = f.end <= kBlockSize;
  if (p + kHasTextAt >= kBlockSize) {
    f.kind = whole ? Found::Kind::kWhole : Found::Kind::kCut;
    return f;
  }
  if (b[p + kHasTextAt] == 0) {
    f.strong = whole;
    f.text = length / 2 > static_cast<uint32_t>(info::kPairsHeaderWords);
  } else if (p + kCodesAt <= kBlockSize) {
    const int32_t t = static_cast<int16_t>(wordAt(b + p + kTextLengthAt));
    if (t < 0 || kTextLineMinimum + t > static_cast<int32_t>(length)) return f;
    bool runsWhole = false;
    if (!runsFit(b, p + kCodesAt + static_cast<uint32_t>(t), t, length, runsWhole)) return f;
    f.strong = whole && runsWhole;
    f.text = t > 0;
  }
  f.kind = whole ? Found::Kind::kWhole : Found::Kind::kCut;
  return f;
}

Found recordAt(const uint8_t *b, uint32_t p) {
  Found f;
  if (b[p] != kMarker) return f;
  if (p + kTypeAt >= kBlockSize) {
    f.kind = Found::Kind::kCut;
    return f;
  }
  const int32_t type = b[p + kTypeAt];
  if (type == kTypeEnd) {
    // Sound when the block ends in zeros after it, as a writer pads its last block: two bytes
    // 0xF5 0xFF alone turn up in any file.
    f.kind = Found::Kind::kEnd;
    f.strong = std::all_of(b + p + kTypeAt + 1, b + kBlockSize, [](uint8_t x) { return x == 0; });
    return f;
  }
  if (p + kEnvelopeBytes > kBlockSize) {
    f.kind = Found::Kind::kCut;
    return f;
  }
  const uint32_t length = wordAt(b + p + kLengthAt);
  if (length > kLongestRecord) return f;
  if (type == kTypeTextLine) return textLineAt(b, p, length);
  const bool known = type == kTypeRuler || type == kTypeBodyStart;
  if (type == kTypeRuler ? length < static_cast<uint32_t>(info::kRulerEntriesStart) : length > kLongestOtherRecord) {
    return f;
  }
  f.end = p + kEnvelopeBytes + length;
  f.kind = f.end <= kBlockSize ? Found::Kind::kWhole : Found::Kind::kCut;
  f.strong = known && f.kind == Found::Kind::kWhole;
  return f;
}

// The chains of records through a block, found from its end backwards: from each offset, a
// record there, the ones after it, up to the end of the block.
struct Chains {
  enum class Outcome : uint8_t { kNone, kExact, kCut, kEnd };
  std::array<Outcome, kBlockSize + 1> outcome{};
  std::array<uint16_t, kBlockSize + 1> strong{};
  std::array<int16_t, kBlockSize + 1> cutAt{};
  std::array<bool, kBlockSize + 1> text{};

  explicit Chains(const uint8_t *b) {
    outcome[kBlockSize] = Outcome::kExact;
    cutAt[kBlockSize] = -1;
    for (uint32_t p = kBlockSize; p-- > 0;) {
      cutAt[p] = -1;
      const Found f = recordAt(b, p);
      switch (f.kind) {
        case Found::Kind::kInvalid: break;
        case Found::Kind::kEnd:
          outcome[p] = Outcome::kEnd;
          strong[p] = f.strong ? 1 : 0;
          break;
        case Found::Kind::kCut:
          outcome[p] = Outcome::kCut;
          cutAt[p] = static_cast<int16_t>(p);
          text[p] = f.text;
          break;
        case Found::Kind::kWhole:
          if (outcome[f.end] == Outcome::kNone) break;
          outcome[p] = outcome[f.end];
          strong[p] = static_cast<uint16_t>(strong[f.end] + (f.strong ? 1 : 0));
          cutAt[p] = cutAt[f.end];
          text[p] = f.text || text[f.end];
          break;
      }
    }
  }
};

// The part of a cut record that the block holds: its header bytes, and for a text-variant line
// its codes and runs.
CutRecord cutRecordAt(const uint8_t *b, uint32_t s) {
  CutRecord c;
  c.taken = kBlockSize - s;
  std::copy_n(b + s, std::min<uint32_t>(c.taken, kCodesAt), c.prefix);
  if (c.lengthKnown()) {
    c.restKnown = true;
    c.rest = s + kEnvelopeBytes + c.length() - kBlockSize;
  }
  if (!c.textLine() || !c.variantKnown()) return c;
  if (!c.textVariant()) {
    for (uint32_t at = s + kPairsAt + 1; at < kBlockSize; at += kRunBytes) c.lastAttribute = b[at];
    return c;
  }
  if (!c.textLengthKnown()) return c;
  const auto t = static_cast<uint32_t>(std::max(c.textLength(), 0));
  c.codesTaken = std::min(t, c.taken > kCodesAt ? c.taken - kCodesAt : 0);
  const uint32_t runsAt = s + kCodesAt + t;
  if (runsAt >= kBlockSize) return c;
  c.runBytesTaken = kBlockSize - runsAt;
  for (uint32_t at = runsAt; at < kBlockSize; at += kRunBytes) {
    c.lastAttribute = b[at];
    if (at + 1 < kBlockSize) c.runsCover += b[at + 1];
  }
  return c;
}

uint64_t digestOf(std::span<const uint8_t> bytes) {
  uint64_t h = 0xCBF29CE484222325ULL;  // FNV-1a
  for (const uint8_t byte : bytes) h = (h ^ byte) * 0x100000001B3ULL;
  return h;
}

// The bytes at one parity of `bytes` are attribute bytes, one value a writer makes, and those at
// the other character codes.
bool alternates(const uint8_t *bytes, uint32_t n, uint32_t attributeParity) {
  int32_t attribute = -1;
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 2 == attributeParity) {
      if (!plausibleAttribute(bytes[i]) || (attribute >= 0 && bytes[i] != attribute)) return false;
      attribute = bytes[i];
    } else if (!codeLike(bytes[i])) {
      return false;
    }
  }
  return true;
}

// A pairs-variant line's last pairs: codes and one attribute byte in turn, then the 2 or 3 bytes
// after the pairs that make the record's length; seen in the bytes the digest holds of the head.
bool pairsHead(const BlockSurvey &s, Head &h) {
  constexpr uint32_t kFewest = 8;  // pairs bytes seen, so that prose is not taken for pairs
  const uint32_t f = s.first;
  for (uint32_t attributeFirst = 0; attributeFirst <= 1; ++attributeFirst) {
    const uint32_t rest = (f - attributeFirst) % 2 == 0 ? 2 : 3;  // the bytes after the pairs
    if (f < rest + kFewest) continue;
    const uint32_t pairBytes = f - rest;
    const uint32_t front = std::min(pairBytes, BlockSurvey::kStartBytes);
    const uint32_t back = std::min(pairBytes, BlockSurvey::kBeforeFirstBytes - rest);
    const uint8_t *end = s.headBytes(pairBytes - back, back);
    if (end == nullptr || !alternates(s.start, front, attributeFirst == 1 ? 0 : 1)) continue;
    if (!alternates(end, back, (pairBytes - back + (attributeFirst == 1 ? 0 : 1)) % 2)) continue;
    h.kind = Head::Kind::kPairs;
    h.attributeFirst = attributeFirst == 1;
    return true;
  }
  return false;
}

// Before `first`: the last codes of a text line and its runs, or a text line from inside its
// header on. A header is told by its text length: T codes and whole runs reach `first` exactly.
Head headOf(const BlockSurvey &s) {
  Head h;
  const uint32_t f = s.first;
  for (uint32_t q = 1; q <= kTextLengthAt; ++q) {
    const uint32_t x = kTextLengthAt - q;  // where T lies in the block
    if (x + 2 > f) continue;
    const int32_t t = static_cast<int16_t>(wordAt(s.start + x));
    if (t < 0 || x + 2 + static_cast<uint32_t>(t) + kRunBytes > f) continue;
    const uint32_t runBytes = f - x - 2 - static_cast<uint32_t>(t);
    const uint8_t *runs = s.headBytes(f - runBytes, runBytes);
    if (runs == nullptr || runBytes % kRunBytes != 0) continue;
    if (!runsCoverExactly(runs, runBytes / kRunBytes, 0, t)) continue;
    if (q <= kHasTextAt && s.start[kHasTextAt - q] == 0) continue;
    if (q <= kTypeAt && s.start[kTypeAt - q] != kTypeTextLine) continue;
    if (q <= kLengthAt + 1) {
      // The length, or its high byte, lies in the block: it must reach `first`.
      const uint32_t length = f + q - kEnvelopeBytes;
      if (q <= kLengthAt && wordAt(s.start + kLengthAt - q) != length) continue;
      if (q == kLengthAt + 1 && s.start[0] != (length >> 8)) continue;
    }
    h.kind = Head::Kind::kHeader;
    h.recordOffset = q;
    return h;
  }
  if (pairsHead(s, h)) return h;
  for (uint32_t runBytes = kRunBytes; runBytes <= BlockSurvey::kBeforeFirstBytes && runBytes < f;
       runBytes += kRunBytes) {
    const uint32_t codes = f - runBytes;
    if (codes > s.codeLikeStart) continue;
    const uint8_t *runs = s.headBytes(codes, runBytes);
    uint32_t cover = 0;
    bool plausible = true;
    for (uint32_t i = 0; i < runBytes; i += kRunBytes) {
      plausible = plausible && plausibleAttribute(runs[i]) && runs[i + 1] != 0;
      cover += runs[i + 1];
    }
    if (!plausible || cover < codes) continue;
    h.kind = Head::Kind::kCodes;
    h.codes = codes;
    return h;
  }
  return h;
}

}  // namespace

bool codeLike(uint8_t byte) {
  return byte >= 0x20 || byte == info::kParagraphCode || byte == kTabCode || byte == kSilentCode;
}

bool runsCoverExactly(const uint8_t *pairs, uint32_t count, uint32_t covered, int32_t textLength) {
  if (count == 0 || textLength < 0) return false;
  int64_t cover = covered;
  for (uint32_t i = 0; i < count; ++i) {
    if (!plausibleAttribute(pairs[2 * i]) || pairs[2 * i + 1] == 0) return false;
    if (cover >= textLength) return false;  // the reader would not have read this run
    cover += pairs[2 * i + 1];
  }
  return cover == textLength;
}

const uint8_t *BlockSurvey::headBytes(uint32_t from, uint32_t n) const {
  if (from + n > first) return nullptr;
  if (from + n <= kStartBytes) return start + from;
  if (first - from <= kBeforeFirstBytes) return beforeFirst + (kBeforeFirstBytes - (first - from));
  return nullptr;
}

BlockSurvey surveyBlock(std::span<const uint8_t> bytes) {
  BlockSurvey s;
  if (bytes.empty()) return s;
  if (bytes.size() < kBlockSize) {
    s.content = Content::kCutShort;
    return s;
  }
  const uint8_t *b = bytes.data();
  s.digest = digestOf(bytes.first(kBlockSize));
  std::copy_n(b, BlockSurvey::kStartBytes, s.start);
  if (std::all_of(b, b + kBlockSize, [](uint8_t x) { return x == 0; })) {
    s.content = Content::kZeros;
    return s;
  }
  while (s.codeLikeStart < kBlockSize && codeLike(b[s.codeLikeStart])) ++s.codeLikeStart;

  const Chains chains(b);
  uint32_t f = 0;
  while (f < kBlockSize && chains.outcome[f] == Chains::Outcome::kNone) ++f;
  if (f == kBlockSize || chains.strong[f] == 0) {
    s.content = Content::kNoRecords;
    return s;
  }
  s.content = Content::kRecords;
  s.chain = true;
  s.first = f;
  const uint32_t before = std::min(f, BlockSurvey::kBeforeFirstBytes);
  std::copy_n(b + f - before, before, s.beforeFirst + BlockSurvey::kBeforeFirstBytes - before);
  s.startsDocument = f == 0 && b[kTypeAt] == kTypeBodyStart;
  s.endsDocument = chains.outcome[f] == Chains::Outcome::kEnd;
  if (chains.cutAt[f] >= 0) s.cut = cutRecordAt(b, static_cast<uint32_t>(chains.cutAt[f]));
  if (f > 0) s.head = headOf(s);
  s.holdsText = chains.text[f] || s.cut.codesTaken > 0 || s.head.kind != Head::Kind::kNone;
  return s;
}

}  // namespace samna::convert::salvage
