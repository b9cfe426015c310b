// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/carving.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

#include "salvage/repairs.h"

namespace samna::convert::salvage {
namespace {

// A pairs-variant line of payload length `length`, cut `q` bytes after its marker: the pairs at
// b's start (those the digest holds) are codes and attribute bytes in turn from where the cut
// left them, every attribute byte the cut record's last one (a writer gives a line's pairs one
// attribute byte).
bool pairsGoOn(const CutRecord &c, uint32_t length, const BlockSurvey &b) {
  const uint32_t q = c.taken;
  const uint32_t n =
      length / 2 > static_cast<uint32_t>(info::kPairsHeaderWords) ? length / 2 - info::kPairsHeaderWords : 0;
  const uint32_t from = q < kPairsAt ? kPairsAt - q : 0;  // in b
  const uint32_t to = std::min(kPairsAt + 2 * n > q ? kPairsAt + 2 * n - q : 0, b.first);
  int32_t attribute = c.lastAttribute;
  uint32_t seen = 0;
  auto check = [&](uint32_t at, const uint8_t *bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t byte = bytes[i];
      if ((q + at + i - kPairsAt) % 2 == 1) {
        if (!plausibleAttribute(byte) || (attribute >= 0 && byte != attribute)) return false;
        attribute = byte;
      } else if (!codeLike(byte)) {
        return false;
      }
      ++seen;
    }
    return true;
  };
  if (from >= to) return true;
  const uint32_t front = std::min(to, BlockSurvey::kStartBytes);
  if (from < front && !check(from, b.start + from, front - from)) return false;
  const uint32_t back =
      std::max({from, front, b.first > BlockSurvey::kBeforeFirstBytes ? b.first - BlockSurvey::kBeforeFirstBytes : 0});
  if (back < to && !check(back, b.headBytes(back, to - back), to - back)) return false;
  return seen >= std::min<uint32_t>(to - from, 4);
}

}  // namespace

// Every unlisted block that holds records, but for copies of a block read already.
void Carver::pickBlocks() {
  std::unordered_map<uint64_t, uint32_t> digests;
  for (const Listed &l : chain_.blocks) digests.emplace(survey_.block(l.block).digest, l.block);
  for (uint32_t n = 1; n < survey_.blocks.size(); ++n) {
    const BlockSurvey &s = survey_.blocks[n];
    if (indexPlace(n) || chain_.seen[n] || s.content != Content::kRecords) continue;
    const auto [copy, fresh] = digests.emplace(s.digest, n);
    if (!fresh) {
      plan_.repairs.add(kSalvage, blockWords(n) + " is a copy of " + blockWords(copy->second) + ": left out", -1,
                        offsetOf(n));
      continue;
    }
    carved_[n] = true;
  }
}

bool Carver::link(uint32_t a, uint32_t b) {
  if (prev_[b] >= 0 || next_[a] >= 0 || a == b || (listed_[a] && listed_[b])) return false;
  const uint32_t ra = find(a), rb = find(b);
  if (ra == rb) return false;  // it would close a ring
  parent_[ra] = rb;
  next_[a] = b;
  prev_[b] = a;
  ++plan_.stats.joins;
  return true;
}

// Each block whose last record is cut goes on in the block whose first record begins where the
// cut one ends and completes it: among several, the first in file order. Blocks next to a lost
// IndexPage take part from the listed side.
void Carver::join() {
  constexpr size_t kMostTried = 256;
  std::vector<std::vector<uint32_t>> byFirst(kBlockSize), byHeader(kEnvelopeBytes);
  std::vector<uint32_t> from;
  auto enter = [&](uint32_t n) {
    const BlockSurvey &s = survey_.block(n);
    if (!s.chain || s.first == 0) return;
    byFirst[s.first].push_back(n);
    if (s.head.kind == Head::Kind::kHeader && s.head.recordOffset < kEnvelopeBytes) {
      byHeader[s.head.recordOffset].push_back(n);
    }
  };
  for (const Listed &l : chain_.blocks) {
    if (l.openAfter) from.push_back(l.block);
  }
  for (uint32_t n = 0; n < survey_.blocks.size(); ++n) {
    if (!carved_[n]) continue;
    from.push_back(n);
    enter(n);
  }
  for (const Listed &l : chain_.blocks) {
    if (l.openBefore) enter(l.block);
  }
  for (std::vector<uint32_t> &bucket : byFirst) std::sort(bucket.begin(), bucket.end());
  for (std::vector<uint32_t> &bucket : byHeader) std::sort(bucket.begin(), bucket.end());
  for (const uint32_t a : from) {
    const CutRecord &cut = survey_.block(a).cut;
    if (cut.taken == 0 || (cut.restKnown && (cut.rest == 0 || cut.rest >= kBlockSize))) continue;
    // A record cut inside its envelope goes on in a block that begins inside a text line's
    // header at the same place.
    const std::vector<uint32_t> &bucket = cut.restKnown ? byFirst[cut.rest] : byHeader[cut.taken];
    size_t tried = 0;
    for (const uint32_t b : bucket) {
      if (prev_[b] >= 0 || b == a) continue;
      if (++tried > kMostTried) break;
      if (continuesInto(survey_.block(a), survey_.block(b)) && link(a, b)) break;
    }
  }
}

// One end record can be read, and only last: a carved block that holds one is left out when the
// listed chain has the end, and so is every one after the first.
void Carver::leaveOutStrayEnds() {
  std::string endsAt;
  for (const Listed &l : chain_.blocks) {
    if (survey_.block(l.block).endsDocument) {
      endsAt = blockWords(l.block);
      break;
    }
  }
  for (uint32_t n = 0; n < survey_.blocks.size(); ++n) {
    if (!carved_[n] || !survey_.blocks[n].endsDocument) continue;
    if (endsAt.empty()) {
      endsAt = blockWords(n);
      continue;
    }
    plan_.repairs.add(kSalvage,
                      blockWords(n) + " holds an end record while the document ends in " + endsAt +
                          " (an earlier draft's end?): left out",
                      -1, offsetOf(n));
    carved_[n] = false;
    if (prev_[n] >= 0) next_[static_cast<size_t>(prev_[n])] = -1;
    if (next_[n] >= 0) prev_[static_cast<size_t>(next_[n])] = -1;
    prev_[n] = next_[n] = -1;
  }
}

std::vector<Segment> Carver::segments() {
  std::vector<Segment> out;
  for (uint32_t n = 0; n < survey_.blocks.size(); ++n) {
    if (!carved_[n] || (prev_[n] >= 0 && carved_[static_cast<size_t>(prev_[n])])) continue;
    Segment s;
    if (prev_[n] >= 0) s.follows = prev_[n];
    int64_t at = n;
    while (at >= 0 && carved_[static_cast<size_t>(at)]) {
      s.blocks.push_back(static_cast<uint32_t>(at));
      at = next_[static_cast<size_t>(at)];
    }
    if (at >= 0) s.precedes = at;
    out.push_back(std::move(s));
  }
  return out;
}

// Only one run of blocks can begin the document. In kChain, a carved one that begins a document
// of its own is left out when the listed chain has the beginning, or another carved run has it.
void Carver::leaveOutStrayStarts(std::vector<Segment> &segments) {
  bool started = !chain_.blocks.empty() && !chain_.blocks.front().openBefore && !chain_.blocks.front().gapBefore &&
                 survey_.block(chain_.blocks.front().block).startsDocument;
  std::vector<Segment> kept;
  for (Segment &s : segments) {
    if (!survey_.block(s.blocks.front()).startsDocument || s.precedes >= 0) {
      kept.push_back(std::move(s));
      continue;
    }
    if (!started || mode_ == Mode::kAll) {
      started = true;
      kept.push_back(std::move(s));
      continue;
    }
    plan_.repairs.add(kSalvage,
                      blockWords(s.blocks.front()) + " begins a document of its own (an earlier draft?): left out, " +
                          std::to_string(s.blocks.size()) + " carved block(s) from it on",
                      -1, offsetOf(s.blocks.front()));
    for (const uint32_t b : s.blocks) carved_[b] = false;
  }
  segments = std::move(kept);
}

std::vector<Segment> Carver::run() {
  pickBlocks();
  join();
  leaveOutStrayEnds();
  std::vector<Segment> out = segments();
  leaveOutStrayStarts(out);
  return out;
}

bool continuesInto(const BlockSurvey &a, const BlockSurvey &b) {
  const CutRecord &c = a.cut;
  if (!b.chain || b.startsDocument || a.endsDocument || c.taken == 0) return false;
  if (!c.restKnown) {
    // Cut inside the envelope: b holds the rest of a text line's header, with a length that
    // reaches b's first record.
    if (b.head.kind != Head::Kind::kHeader || b.head.recordOffset != c.taken) return false;
    if (c.taken > kTypeAt && !c.textLine()) return false;
    return c.taken <= kLengthAt || c.prefix[kLengthAt] == ((b.first + c.taken - kEnvelopeBytes) & 0xFF);
  }
  if (c.rest == 0 || b.first != c.rest) return false;
  // Other records: their length says so.
  if (!c.textLine()) return true;
  if (c.variantKnown() && !c.textVariant()) return pairsGoOn(c, c.length(), b);
  if (!c.textLengthKnown()) {
    // Cut inside the header: b begins with its last bytes, then the codes and the runs; T lies
    // in b, or its low byte still in a.
    const uint32_t q = c.taken;
    if (q <= kHasTextAt && b.start[kHasTextAt - q] == 0) return pairsGoOn(c, c.length(), b);
    const uint32_t low = q <= kTextLengthAt ? b.start[kTextLengthAt - q] : c.prefix[kTextLengthAt];
    const int32_t t = static_cast<int16_t>(low | static_cast<uint32_t>(b.start[kTextLengthAt + 1 - q]) << 8);
    const uint32_t runsAt = kCodesAt - q + static_cast<uint32_t>(std::max(t, 0));
    if (t < 0 || runsAt + kRunBytes > b.first) return false;
    const uint32_t runBytes = b.first - runsAt;
    const uint8_t *runs = b.headBytes(runsAt, runBytes);
    return runs != nullptr && runBytes % kRunBytes == 0 && runsCoverExactly(runs, runBytes / kRunBytes, 0, t);
  }
  const int32_t t = c.textLength();
  if (c.codesTaken < static_cast<uint32_t>(t)) {
    // Cut among the codes: b begins with the rest of them, then all the runs.
    const uint32_t codes = static_cast<uint32_t>(t) - c.codesTaken;
    if (codes + kRunBytes > b.first || b.codeLikeStart < codes) return false;
    const uint32_t runBytes = b.first - codes;
    const uint8_t *runs = b.headBytes(codes, runBytes);
    return runs != nullptr && runBytes % kRunBytes == 0 && runsCoverExactly(runs, runBytes / kRunBytes, 0, t);
  }
  // Cut among the runs: those in a and those at b's start cover T together.
  if (c.runBytesTaken % kRunBytes == 0 && c.runsCover >= static_cast<uint32_t>(t)) return true;
  uint8_t pairs[BlockSurvey::kBeforeFirstBytes + kRunBytes];
  uint32_t n = 0;
  const uint8_t *head = b.headBytes(0, b.first);
  if (head == nullptr || b.first > BlockSurvey::kBeforeFirstBytes) return false;
  if (c.runBytesTaken % kRunBytes != 0) pairs[n++] = static_cast<uint8_t>(c.lastAttribute);
  std::copy_n(head, b.first, pairs + n);
  n += b.first;
  return n % kRunBytes == 0 && runsCoverExactly(pairs, n / kRunBytes, c.runsCover, t);
}

}  // namespace samna::convert::salvage
