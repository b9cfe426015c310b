// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/listed_chain.h"

#include <string>

#include "salvage/repairs.h"

namespace samna::convert::salvage {
namespace {

// Works out the reading order that the surviving IndexPages still give. chainPages steps from page
// to page and notes which are sound and which are lost; listedChain then walks the sound pages'
// entries in that order and keeps or drops each block as whyLeftOut decides. Both write their
// repairs and counts into the same ChainPlan. A null from whyLeftOut means keep, and its tests run
// in order: repetition and place come before content, so a block with good records is still left
// out when it is listed a second time.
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

bool holdsEnd(const FileSurvey &survey, uint32_t page) {
  for (const int16_t entry : survey.pages[page].listed) {
    if (survey.block(static_cast<uint32_t>(entry)).endsDocument) return true;
  }
  return false;
}

}  // namespace

std::vector<ChainPage> chainPages(const FileSurvey &survey, ChainPlan &plan) {
  std::vector<ChainPage> pages;
  bool continues = true;
  bool lastLost = false;
  for (uint32_t p = 0; p < kPageCount && continues; ++p) {
    const uint32_t at = indexBlockOf(p);
    const int64_t offset = offsetOf(at);
    if (survey.pages[p].state == PageSurvey::State::kMissing) {
      // After a lost page the end of the file is no news: that page may have been the last, so
      // nothing says another one is missing. Only a sound page that promised a next one makes this
      // a repair.
      if (p > 0 && !lastLost) {
        // The byte to look at is the word of the page before that says another follows.
        plan.repairs.add(kSalvage,
                         "the file ends before IndexBlock " + std::to_string(p) + ": the IndexPages from " +
                             std::to_string(p) + " on are lost",
                         -1, offsetOf(indexBlockOf(p - 1)) + 2 * info::kContinuationWord);
        pages.push_back({p, false});
        ++plan.stats.lostPages;
      }
      break;
    }
    if (survey.sound(p)) {
      pages.push_back({p, true});
      continues = survey.pages[p].continues;
      lastLost = false;
      // A continuation word lost on the last page that is not: the document goes on when its
      // blocks hold no end record and the next IndexBlock is sound.
      if (!continues && !holdsEnd(survey, p) && p + 1 < kPageCount && survey.sound(p + 1)) {
        plan.repairs.add(kSalvage,
                         "IndexBlock " + std::to_string(p) +
                             " says its IndexPage is the last, but no block it lists holds an end record: IndexPage " +
                             std::to_string(p + 1) + " is read after it",
                         -1, offset);
        continues = true;
      }
      continue;
    }
    const bool zeros = survey.block(at).content == Content::kZeros;
    plan.repairs.add(kSalvage,
                     "IndexBlock " + std::to_string(p) + (zeros ? " holds only zeros" : " is not an IndexBlock") +
                         ": the blocks it listed are unlisted",
                     -1, offset);
    pages.push_back({p, false});
    ++plan.stats.lostPages;
    // continues stays true here, since a lost page cannot say whether it was the last; the walk
    // goes on until a sound page ends it or the file does.
    lastLost = true;
  }
  return pages;
}

ListedChain listedChain(const FileSurvey &survey, const std::vector<ChainPage> &pages, ChainPlan &plan) {
  ListedChain chain;
  chain.seen.assign(info::kBlockCount, false);
  bool gap = false, openBefore = false, droppedSinceKept = false;
  uint64_t overflow = 0;  // bytes of the last kept block's cut record past its end
  for (const ChainPage &page : pages) {
    if (!page.sound) {
      // A slot is the count of blocks kept so far: a page lost after 10 kept blocks gives slot 10,
      // which is one past the end when nothing is kept after it.
      chain.slots.push_back(chain.blocks.size());
      if (!chain.blocks.empty() && !droppedSinceKept) chain.blocks.back().openAfter = true;
      gap = openBefore = true;
      droppedSinceKept = false;
      continue;
    }
    const PageSurvey &listing = survey.pages[page.page];
    for (size_t i = 0; i < listing.listed.size(); ++i) {
      const auto block = static_cast<uint32_t>(listing.listed[i]);
      const BlockSurvey &s = survey.block(block);
      // A block without records is kept when the record cut at the last kept block runs right
      // through it. With 1300 bytes still to come, two such blocks are kept (1300, then 788, then
      // 276 left) and a third is left out. After a gap the count no longer applies, because the
      // bytes that follow are not the record's own.
      const bool insideRecord = !gap && !chain.blocks.empty() && overflow >= kBlockSize;
      const char *why = whyLeftOut(block, s, chain.seen[block], insideRecord);
      // Set for blocks left out as well, so a later entry for the same block is reported as listed
      // again, whatever was wrong with it the first time.
      chain.seen[block] = true;
      if (why != nullptr) {
        // A block past the end of the file is looked for at the entry that lists it.
        const int64_t where =
            s.content == Content::kMissing
                ? offsetOf(indexBlockOf(page.page)) + 2 * info::kIndexHeaderWords + 2 * int64_t{listing.entries[i]}
                : offsetOf(block);
        plan.repairs.add(
            kSalvage,
            blockWords(block) + ", listed by IndexPage " + std::to_string(page.page) + ", " + why + ": left out", -1,
            where);
        ++plan.stats.dropped;
        gap = true;
        openBefore = false;
        droppedSinceKept = true;
        continue;
      }
      chain.blocks.push_back({block, gap, openBefore, false});
      ++plan.stats.kept;
      // The subtraction cannot wrap: a block without records gets this far only when overflow is
      // at least kBlockSize. A rest that is not known counts as 0, so a block without records
      // straight after it is left out.
      overflow = s.content == Content::kRecords ? (s.cut.restKnown ? s.cut.rest : 0) : overflow - kBlockSize;
      gap = openBefore = droppedSinceKept = false;
    }
  }
  return chain;
}

}  // namespace samna::convert::salvage
