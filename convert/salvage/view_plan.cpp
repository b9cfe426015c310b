// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/view_plan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "salvage/repairs.h"

namespace samna::convert::salvage {
namespace {

using info::kBlockCount;
using info::kIndexEntries;

// Lays out the repaired view as a map of blocks and serves reads from it. make walks the planned
// order and fills entries_, the reading order, and sources_, which says for each view block
// whether its bytes come from the file, a bridge or a generated IndexBlock. Bridges go in during
// that walk; IndexPages and repair offsets follow once entries_ is final, since both depend on its
// length and positions. After that, read looks up sources_ block by block, and gapBetween compares
// positions in the reading order.
void putWord(uint8_t *at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word & 0xFF);
  at[1] = static_cast<uint8_t>(word >> 8 & 0xFF);
}

// Reads `n` bytes of the file at `position` through `inner`; what the file no longer holds
// reads as zeros. False when `inner` fails.
bool readFile(BlockFile *inner, uint64_t position, uint8_t *out, uint32_t n) {
  if (inner == nullptr || inner->seek == nullptr || inner->read == nullptr) return false;
  if (position > std::numeric_limits<uint32_t>::max()) return false;
  // A position from 2 GiB up travels as a negative int32 with the same bits, which Reader::seek
  // turns back into an unsigned one.
  if (inner->seek(inner, VW_SEEK_SET, static_cast<int32_t>(static_cast<uint32_t>(position))) != 0) return false;
  uint32_t have = 0;
  while (have < n) {
    uint32_t got = 0;
    if (inner->read(inner, out + have, n - have, &got) != 0) return false;
    if (got == 0) break;
    // Holds the count to what was asked for, so that have cannot pass n and the memset below
    // cannot get a wrapped length.
    have += std::min(got, n - have);
  }
  std::memset(out + have, 0, n - have);
  return true;
}

}  // namespace

std::unique_ptr<ViewPlan> ViewPlan::make(const FileSurvey &survey, ChainPlan plan) {
  if (plan.order.empty()) return nullptr;
  std::unique_ptr<ViewPlan> view(new ViewPlan(std::move(plan)));
  const std::vector<PlannedBlock> &order = view->plan_.order;
  std::vector<bool> taken(kBlockCount, false);
  // The whole order is marked before the first bridge is placed; otherwise a bridge could take a
  // block that the order reads later.
  for (const PlannedBlock &b : order) taken[b.block] = true;
  // The first block number past the file, with a partly filled last block counted as the file's:
  // 1000 bytes give 2. It is at least 1 because block 0 is an IndexBlock's place.
  view->spare_ = static_cast<uint32_t>(std::max<uint64_t>(1, (survey.size + kBlockSize - 1) / kBlockSize));
  view->sources_.resize(std::min<uint64_t>(view->spare_, kBlockCount));
  view->afterGap_.assign(kBlockCount, false);
  Warnings &repairs = view->plan_.repairs;
  size_t k = 0;
  for (; k < order.size(); ++k) {
    const BlockSurvey &s = survey.block(order[k].block);
    bool room = true;
    if (k == 0) {
      if (Bridge::needed({}, &s, true)) room = view->addBridge({}, &s, taken);
    } else if (order[k].afterGap) {
      const CutRecord &cut = survey.block(order[k - 1].block).cut;
      if (Bridge::needed(cut, &s, false)) room = view->addBridge(cut, &s, taken);
      // The mark goes on the file's block and not on the bridge before it, and is set also when
      // the gap needs no bridge.
      view->afterGap_[order[k].block] = true;
    }
    if (!room) break;
    view->entries_.push_back(static_cast<uint16_t>(order[k].block));
    view->sources_[order[k].block] = {Source::Kind::kFile, order[k].block, 0};
  }
  if (k < order.size() && k > 0) {
    repairs.add(kSalvage,
                "the repaired chain needs more blocks than IndexPages can list: read up to block " +
                    std::to_string(order[k - 1].block),
                -1, static_cast<int64_t>(order[k].block) * kBlockSize);
  }
  const uint32_t last = view->entries_.empty() ? 0 : view->entries_.back();
  // Looks at the last block really read, not the last one planned, so a chain that ran out of room
  // is given an ending too.
  if (!view->entries_.empty() && !survey.block(last).endsDocument) {
    repairs.add(kSalvage,
                "the document's end record is missing: the view ends the document after block " + std::to_string(last),
                -1, static_cast<int64_t>(last) * kBlockSize);
    view->addBridge(survey.block(last).cut, nullptr, taken);
  }
  if (view->entries_.empty()) return nullptr;
  // The number of pages and every stream offset follow from entries_, so both steps wait until the
  // last bridge is in.
  view->addIndexPages();
  view->placeRepairs();
  view->plan_.stats.streamBytes = uint64_t{view->entries_.size()} * kBlockSize;
  return view;
}

// A bridge takes the first blocks past the end of the file that no IndexBlock needs, and
// once those run out, blocks of the file that the order does not read.
bool ViewPlan::addBridge(const CutRecord &cut, const BlockSurvey *after, std::vector<bool> &taken) {
  bridges_.emplace_back(cut, after);
  const uint32_t index = static_cast<uint32_t>(bridges_.size() - 1);
  std::vector<uint32_t> blocks;
  for (uint32_t within = 0; within < bridges_.back().blocks(); ++within) {
    // A file longer than the blocks a chain can name has no blocks past its end to spare.
    uint32_t n = std::min<uint32_t>(spare_, kBlockCount);
    while (n < kBlockCount && (indexPlace(n) || taken[n])) ++n;
    if (n == kBlockCount) {
      // Starts at 1 since block 0 belongs to IndexPage 0. A block taken here shows the bridge's
      // bytes in the view in place of the file's.
      n = 1;
      while (n < kBlockCount && (indexPlace(n) || taken[n])) ++n;
    }
    if (n == kBlockCount) {
      // Takes back all that this bridge claimed, so entries_ ends with a block of the file again;
      // make reads entries_.back() as one.
      for (const uint32_t b : blocks) {
        taken[b] = false;
        sources_[b] = {};
      }
      entries_.resize(entries_.size() - blocks.size());
      bridges_.pop_back();
      return false;
    }
    taken[n] = true;
    spare_ = std::max(spare_, n + 1);
    if (sources_.size() <= n) sources_.resize(n + 1);
    sources_[n] = {Source::Kind::kBridge, index, within};
    entries_.push_back(static_cast<uint16_t>(n));
    blocks.push_back(n);
  }
  ++plan_.stats.bridges;
  return true;
}

// A repair that concerns a block the view reads gets that block's offset in the stream.
void ViewPlan::placeRepairs() {
  place_.assign(sources_.size(), -1);
  // A running count of the gaps up to each place in the reading order. For entries 5, 9, 40 with a
  // gap before 40 it holds 0, 0, 1, so gapBetween finds a gap from 5 to 40 and none from 5 to 9.
  gapsUpTo_.assign(entries_.size(), 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    place_[entries_[i]] = static_cast<int32_t>(i);
    gapsUpTo_[i] = (i > 0 ? gapsUpTo_[i - 1] : 0) + (afterGap_[entries_[i]] ? 1 : 0);
  }
  std::vector<int64_t> streamOffset(sources_.size(), -1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Bridges are passed over: one may stand on the number of a block that was left out, and that
    // block's repair must not point into the bridge.
    if (sources_[entries_[i]].kind == Source::Kind::kFile) {
      streamOffset[entries_[i]] = static_cast<int64_t>(i * kBlockSize);
    }
  }
  for (Warning &w : plan_.repairs.items) {
    // An offset inside a block, such as that of an index entry or continuation word, gets no
    // stream offset here.
    if (w.fileOffset < 0 || w.fileOffset % kBlockSize != 0) continue;
    const auto block = static_cast<uint64_t>(w.fileOffset) / kBlockSize;
    if (block < streamOffset.size()) w.streamOffset = streamOffset[block];
  }
}

void ViewPlan::addIndexPages() {
  // Rounds up: 300 entries need 2 pages, the first listing 253 and the second 47.
  pages_ = static_cast<uint32_t>((entries_.size() + kIndexEntries - 1) / kIndexEntries);
  for (uint32_t p = 0; p < pages_; ++p) {
    const uint32_t at = indexBlockOf(p);
    // An IndexBlock's place can lie past the blocks known so far, as when the file was cut off
    // before it.
    if (sources_.size() <= at) sources_.resize(at + 1);
    sources_[at] = {Source::Kind::kIndex, p, 0};
  }
}

void ViewPlan::indexBlock(uint32_t page, uint8_t *out) const {
  std::memset(out, 0, kBlockSize);
  if (page == 0) std::memcpy(out, info::kSignature, sizeof info::kSignature);
  putWord(out + 2 * info::kContinuationWord, page + 1 < pages_ ? static_cast<uint32_t>(info::kContinues) : 0);
  const size_t first = size_t{page} * kIndexEntries;
  const size_t last = std::min(entries_.size(), first + kIndexEntries);
  for (size_t i = first; i < last; ++i) {
    putWord(out + 2 * (info::kIndexHeaderWords + (i - first)), entries_[i]);
  }
}

bool ViewPlan::gapBetween(uint32_t from, uint32_t to) const {
  if (to >= place_.size() || place_[to] < 0) return false;
  // A from that is not read counts as standing before the first entry, with no gaps passed, so a
  // gap at the very first block is found as well.
  const int32_t a = from < place_.size() ? place_[from] : -1;
  if (a >= place_[to]) return false;
  return gapsUpTo_[static_cast<size_t>(place_[to])] > (a < 0 ? 0 : gapsUpTo_[static_cast<size_t>(a)]);
}

bool ViewPlan::synthetic(uint32_t block) const {
  if (block >= sources_.size()) return false;
  const Source::Kind kind = sources_[block].kind;
  return kind == Source::Kind::kIndex || kind == Source::Kind::kBridge;
}

int64_t ViewPlan::read(BlockFile *inner, uint64_t position, uint8_t *out, uint32_t n) const {
  uint32_t done = 0;
  while (done < n && position < size()) {
    const auto block = static_cast<uint32_t>(position / kBlockSize);
    const auto offset = static_cast<uint32_t>(position % kBlockSize);
    uint32_t chunk = std::min(kBlockSize - offset, n - done);
    const Source &s = sources_[block];
    uint8_t *to = out + done;
    switch (s.kind) {
      case Source::Kind::kNothing: std::memset(to, 0, chunk); break;
      case Source::Kind::kIndex: {
        uint8_t index[kBlockSize];
        indexBlock(s.index, index);
        std::memcpy(to, index + offset, chunk);
        break;
      }
      case Source::Kind::kBridge: bridges_[s.index].read(s.within * kBlockSize + offset, to, chunk); break;
      case Source::Kind::kFile: {
        // The file's blocks that follow in the view as in the file are read in one go.
        uint32_t next = block + 1;
        // A block of the file has the same offset in the view as in the file, so a run of them is
        // one read at the same position. 2000 bytes from position 100 take 412 from the first
        // block, then three times 512, then 52.
        while (done + chunk < n && next < sources_.size() && sources_[next].kind == Source::Kind::kFile) {
          chunk += std::min(kBlockSize, n - done - chunk);
          ++next;
        }
        // A failure gives up the whole call, including chunks already copied; Reader::read then
        // reports 0 bytes and stays where it was.
        if (!readFile(inner, position, to, chunk)) return -1;
        break;
      }
    }
    done += chunk;
    position += chunk;
  }
  return done;
}

}  // namespace samna::convert::salvage
