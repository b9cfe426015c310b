// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/chain_plan.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

namespace samna::convert::salvage {
namespace {

std::string blockWords(uint32_t block) { return "block " + std::to_string(block); }
int64_t offsetOf(uint32_t block) { return static_cast<int64_t>(block) * kBlockSize; }

// ---- The IndexPages of the chain ------------------------------------------------------------

struct ChainPage {
  uint32_t page = 0;
  bool sound = false;
};

// IndexPage 0, then each next one while the one before continues or is lost (a lost one may
// have continued), up to the end of the file.
std::vector<ChainPage> chainPages(const FileSurvey &survey, ChainPlan &plan) {
  std::vector<ChainPage> pages;
  bool continues = true;
  bool lastLost = false;
  for (uint32_t p = 0; p < kPageCount && continues; ++p) {
    const uint32_t at = indexBlockOf(p);
    const int64_t offset = offsetOf(at);
    if (survey.pages[p].state == PageSurvey::State::kMissing) {
      if (p > 0 && !lastLost) {
        plan.repairs.add(kSalvage,
                         "the file ends before IndexBlock " + std::to_string(p) +
                             ": the IndexPages from " + std::to_string(p) + " on are lost",
                         -1, offset);
        pages.push_back({p, false});
        ++plan.stats.lostPages;
      }
      break;
    }
    if (survey.sound(p)) {
      pages.push_back({p, true});
      continues = survey.pages[p].continues;
      lastLost = false;
      continue;
    }
    const bool zeros = survey.block(at).content == Content::kZeros;
    plan.repairs.add(kSalvage,
                     "IndexBlock " + std::to_string(p) + (zeros ? " holds only zeros" : " is not an IndexBlock") +
                         ": the blocks it listed are unlisted",
                     -1, offset);
    pages.push_back({p, false});
    ++plan.stats.lostPages;
    lastLost = true;
  }
  return pages;
}

// ---- The listed blocks ----------------------------------------------------------------------

struct Listed {
  uint32_t block = 0;
  bool gapBefore = false;   // an entry before it was left out, or an IndexPage is lost
  bool openBefore = false;  // the block before it lay on a lost IndexPage
  bool openAfter = false;   // the block after it lies on a lost IndexPage
};

struct ListedChain {
  std::vector<Listed> blocks;
  std::vector<size_t> slots;  // where lost IndexPages stand: before blocks[slot]
  std::vector<bool> seen;     // by block number: listed by a page of the chain
};

const char *whyLeftOut(uint32_t block, const BlockSurvey &s, bool seen, bool insideRecord) {
  if (seen) return "is listed again";
  if (indexPlace(block)) return "lies where an IndexBlock does";
  switch (s.content) {
    case Content::kMissing: return "lies past the end of the file";
    case Content::kCutShort: return "is cut short by the end of the file";
    case Content::kZeros: return "holds only zeros";
    case Content::kNoRecords: return insideRecord ? nullptr : "holds no records (overwritten?)";
    case Content::kRecords: break;
  }
  return nullptr;
}

ListedChain listedChain(const FileSurvey &survey, const std::vector<ChainPage> &pages, ChainPlan &plan) {
  ListedChain chain;
  chain.seen.assign(info::kBlockCount, false);
  bool gap = false, openBefore = false, droppedSinceKept = false;
  uint64_t overflow = 0;  // bytes of the last kept block's cut record past its end
  for (const ChainPage &page : pages) {
    if (!page.sound) {
      chain.slots.push_back(chain.blocks.size());
      if (!chain.blocks.empty() && !droppedSinceKept) chain.blocks.back().openAfter = true;
      gap = openBefore = true;
      droppedSinceKept = false;
      continue;
    }
    for (const int16_t entry : survey.pages[page.page].listed) {
      const auto block = static_cast<uint32_t>(entry);
      const BlockSurvey &s = survey.block(block);
      const bool insideRecord = !gap && !chain.blocks.empty() && overflow >= kBlockSize;
      const char *why = whyLeftOut(block, s, chain.seen[block], insideRecord);
      chain.seen[block] = true;
      if (why != nullptr) {
        plan.repairs.add(kSalvage,
                         blockWords(block) + ", listed by IndexPage " + std::to_string(page.page) + ", " + why +
                             ": left out",
                         -1, offsetOf(block));
        ++plan.stats.dropped;
        gap = true;
        openBefore = false;
        droppedSinceKept = true;
        continue;
      }
      chain.blocks.push_back({block, gap, openBefore, false});
      ++plan.stats.kept;
      overflow = s.content == Content::kRecords ? (s.cut.restKnown ? s.cut.rest : 0) : overflow - kBlockSize;
      gap = openBefore = droppedSinceKept = false;
    }
  }
  return chain;
}

// ---- Carving --------------------------------------------------------------------------------

struct Segment {
  std::vector<uint32_t> blocks;
  int64_t follows = -1;   // the listed block it goes after
  int64_t precedes = -1;  // the listed block it goes before
  bool placed = false;
};

class Carver {
 public:
  Carver(const FileSurvey &survey, const ListedChain &chain, Mode mode, ChainPlan &plan)
      : survey_(survey), chain_(chain), mode_(mode), plan_(plan),
        next_(survey.blocks.size(), -1), prev_(survey.blocks.size(), -1),
        carved_(survey.blocks.size(), false), listed_(survey.blocks.size(), false),
        parent_(survey.blocks.size()) {
    std::iota(parent_.begin(), parent_.end(), 0U);
    for (const Listed &l : chain.blocks) listed_[l.block] = true;
  }

  // The carved runs of blocks, each in the order its records give.
  std::vector<Segment> run();
  bool linked(uint32_t a, uint32_t b) const { return next_[a] == static_cast<int64_t>(b); }

 private:
  void pickBlocks();
  void join();
  bool link(uint32_t a, uint32_t b);
  uint32_t find(uint32_t n) {
    while (parent_[n] != n) n = parent_[n] = parent_[parent_[n]];
    return n;
  }
  void leaveOutStrayEnds();
  std::vector<Segment> segments();
  void leaveOutStrayStarts(std::vector<Segment> &segments);

  const FileSurvey &survey_;
  const ListedChain &chain_;
  Mode mode_;
  ChainPlan &plan_;
  std::vector<int64_t> next_, prev_;
  std::vector<bool> carved_, listed_;
  std::vector<uint32_t> parent_;
};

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
  bool started = !chain_.blocks.empty() && !chain_.blocks.front().openBefore &&
                 !chain_.blocks.front().gapBefore && survey_.block(chain_.blocks.front().block).startsDocument;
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

// ---- The reading order ----------------------------------------------------------------------

class Order {
 public:
  Order(const FileSurvey &survey, const ListedChain &chain, const Carver &carver, ChainPlan &plan)
      : survey_(survey), chain_(chain), carver_(carver), plan_(plan) {}

  void build(std::vector<Segment> &segments, bool carvedFirst);

 private:
  void put(uint32_t block, bool carved, bool joined);
  void putSegment(Segment &s);
  void putLoose(std::vector<Segment> &segments);

  const FileSurvey &survey_;
  const ListedChain &chain_;
  const Carver &carver_;
  ChainPlan &plan_;
  int64_t last_ = -1;
};

void Order::put(uint32_t block, bool carved, bool joined) {
  plan_.order.push_back({block, !plan_.order.empty() && !joined, carved});
  last_ = block;
}

void Order::putSegment(Segment &s) {
  if (s.placed) return;
  s.placed = true;
  for (const uint32_t b : s.blocks) {
    const int64_t before = last_;
    const bool joined = before >= 0 && carver_.linked(static_cast<uint32_t>(before), b);
    put(b, true, joined);
    ++plan_.stats.carved;
    const std::string what = blockWords(b) + " is listed by no IndexPage: carved, ";
    if (joined) {
      plan_.repairs.add(kSalvage, what + "read after " + blockWords(static_cast<uint32_t>(before)) +
                                      " whose cut record it completes", -1, offsetOf(b));
    } else {
      plan_.repairs.add(kSalvage, what + "read in file order: nothing tells where its text belongs", -1,
                        offsetOf(b));
    }
  }
}

// The carved runs that join nothing listed: the one that begins a document first, the one that
// ends it last (put at the very end), the others in file order.
void Order::putLoose(std::vector<Segment> &segments) {
  for (Segment &s : segments) {
    if (s.follows < 0 && s.precedes < 0 && survey_.block(s.blocks.front()).startsDocument) putSegment(s);
  }
  for (Segment &s : segments) {
    if (s.follows < 0 && s.precedes < 0 && !survey_.block(s.blocks.back()).endsDocument) putSegment(s);
  }
}

void Order::build(std::vector<Segment> &segments, bool carvedFirst) {
  const std::vector<Listed> &listed = chain_.blocks;
  std::vector<size_t> slots = chain_.slots;
  if (slots.empty() && carvedFirst) slots.push_back(0);
  bool looseDone = false;
  size_t slot = 0;
  for (size_t i = 0; i <= listed.size(); ++i) {
    if (slot < slots.size() && slots[slot] == i) {
      for (Segment &s : segments) {
        if (i > 0 && s.follows == listed[i - 1].block) putSegment(s);
      }
      const auto goesBefore = [&](const Segment &s) { return i < listed.size() && s.precedes == listed[i].block; };
      if (!looseDone) {
        // The beginning of the document comes first, before what nothing places.
        for (Segment &s : segments) {
          if (goesBefore(s) && survey_.block(s.blocks.front()).startsDocument) putSegment(s);
        }
        putLoose(segments);
      }
      looseDone = true;
      for (Segment &s : segments) {
        if (goesBefore(s)) putSegment(s);
      }
      while (slot < slots.size() && slots[slot] == i) ++slot;
    }
    if (i == listed.size()) break;
    const bool joined = last_ >= 0 && (carver_.linked(static_cast<uint32_t>(last_), listed[i].block) ||
                                       (!listed[i].gapBefore && i > 0 && last_ == listed[i - 1].block));
    put(listed[i].block, false, joined);
  }
  for (Segment &s : segments) putSegment(s);  // the end, and whatever else is left
}

// A pairs-variant line of payload length `length`, cut `q` bytes after its marker: the pairs at
// b's start (those the digest holds) are codes and attribute bytes in turn from where the cut
// left them, every attribute byte the cut record's last one (a writer gives a line's pairs one
// attribute byte).
bool pairsGoOn(const CutRecord &c, uint32_t length, const BlockSurvey &b) {
  const uint32_t q = c.taken;
  const uint32_t n = length / 2 > static_cast<uint32_t>(info::kPairsHeaderWords) ? length / 2 - info::kPairsHeaderWords : 0;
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
  const uint32_t back = std::max({from, front, b.first > BlockSurvey::kBeforeFirstBytes ? b.first - BlockSurvey::kBeforeFirstBytes : 0});
  if (back < to && !check(back, b.headBytes(back, to - back), to - back)) return false;
  return seen >= std::min<uint32_t>(to - from, 4);
}

}  // namespace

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

ChainPlan planChain(const FileSurvey &survey, Mode mode) {
  ChainPlan plan;
  const std::vector<ChainPage> pages = chainPages(survey, plan);
  const ListedChain chain = listedChain(survey, pages, plan);
  Carver carver(survey, chain, mode, plan);
  std::vector<Segment> segments;
  if (mode == Mode::kAll || !chain.slots.empty()) segments = carver.run();
  Order(survey, chain, carver, plan).build(segments, mode == Mode::kAll);
  plan.stats.gaps = 0;
  for (const PlannedBlock &b : plan.order) plan.stats.gaps += b.afterGap ? 1 : 0;
  return plan;
}

}  // namespace samna::convert::salvage
