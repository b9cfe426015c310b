// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/chain_plan.h"

#include <string>

#include "salvage/carving.h"
#include "salvage/repairs.h"

namespace samna::convert::salvage {
namespace {

// Lays out the reading order block by block. `last_` holds the block put most recently, so each
// new block is judged against its real neighbour in the order, listed or carved.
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

// The first block put never counts as after a gap, whatever `joined` says, since nothing precedes
// it in the order.
void Order::put(uint32_t block, bool carved, bool joined) {
  plan_.order.push_back({block, !plan_.order.empty() && !joined, carved});
  last_ = block;
}

// The `placed` flag lets the passes in `build` overlap: a run that matches several of them is put
// once, by the first.
void Order::putSegment(Segment &s) {
  if (s.placed) return;
  s.placed = true;
  for (const uint32_t b : s.blocks) {
    // Taken before `put`, which overwrites `last_`; the repair message below still needs the old
    // value.
    const int64_t before = last_;
    const bool joined = before >= 0 && carver_.linked(static_cast<uint32_t>(before), b);
    put(b, true, joined);
    ++plan_.stats.carved;
    const std::string what = blockWords(b) + " is listed by no IndexPage: carved, ";
    if (joined) {
      plan_.repairs.add(
          kSalvage, what + "read after " + blockWords(static_cast<uint32_t>(before)) + " whose cut record it completes",
          -1, offsetOf(b));
    } else {
      plan_.repairs.add(kSalvage, what + "read in file order: nothing tells where its text belongs", -1, offsetOf(b));
    }
  }
}

// The carved runs that join nothing listed: the one that begins a document first, the one that
// ends it last (put at the very end), the others in file order.
void Order::putLoose(std::vector<Segment> &segments) {
  for (Segment &s : segments) {
    if (s.follows < 0 && s.precedes < 0 && survey_.block(s.blocks.front()).startsDocument) putSegment(s);
  }
  // A run that ends the document is held back here for the last loop of `build`, unless it also
  // begins one and was put above.
  for (Segment &s : segments) {
    if (s.follows < 0 && s.precedes < 0 && !survey_.block(s.blocks.back()).endsDocument) putSegment(s);
  }
}

void Order::build(std::vector<Segment> &segments, bool carvedFirst) {
  const std::vector<Listed> &listed = chain_.blocks;
  // A slot i stands before listed block i, and one equal to the list's size after the last. The
  // single cursor needs them in ascending order.
  std::vector<size_t> slots = chain_.slots;
  if (slots.empty() && carvedFirst) slots.push_back(0);
  bool looseDone = false;
  size_t slot = 0;
  // Runs one step past the last listed block so that a slot at the end is visited too.
  for (size_t i = 0; i <= listed.size(); ++i) {
    if (slot < slots.size() && slots[slot] == i) {
      // Runs tied to the block before go first and those tied to the block after go last, with the
      // loose ones between, so that linked blocks can stay adjacent.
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
    // List order alone joins two listed blocks only if nothing carved came between. With 5, 6
    // listed and 9 carved between them, linked to 5 only, 9 is joined but 6 is after a gap.
    const bool joined = last_ >= 0 && (carver_.linked(static_cast<uint32_t>(last_), listed[i].block) ||
                                       (!listed[i].gapBefore && i > 0 && last_ == listed[i - 1].block));
    put(listed[i].block, false, joined);
  }
  for (Segment &s : segments) putSegment(s);  // the end, and whatever else is left
}

}  // namespace

ChainPlan planChain(const FileSurvey &survey, Mode mode) {
  ChainPlan plan;
  const std::vector<ChainPage> pages = chainPages(survey, plan);
  const ListedChain chain = listedChain(survey, pages, plan);
  Carver carver(survey, chain, mode, plan);
  std::vector<Segment> segments;
  // When `run` is skipped, the carver has no links, so `linked` is false for every pair and list
  // order alone decides.
  if (mode == Mode::kAll || !chain.slots.empty()) segments = carver.run();
  Order(survey, chain, carver, plan).build(segments, mode == Mode::kAll);
  // Counted from the finished order, because carved runs can both close gaps and open new ones.
  plan.stats.gaps = 0;
  for (const PlannedBlock &b : plan.order) plan.stats.gaps += b.afterGap ? 1 : 0;
  return plan;
}

}  // namespace samna::convert::salvage
