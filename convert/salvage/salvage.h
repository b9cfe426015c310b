// SPDX-License-Identifier: BSD-2-Clause
// Salvage: a damaged Samna file read through a repaired view of its blocks. The view is a
// BlockFile that the filter reads unchanged: every data block that holds records stands at its
// own block number, so that every file offset read through the view is the file's own, and the
// view adds only IndexBlocks that list the repaired reading order and, where the text goes on
// across missing data, a bridge past the end of the file that ends the record cut before the
// gap and starts the one cut after it.
//
// Reading order:
//   - The blocks the surviving IndexPages list, in the listed order, left out when they lie
//     past the end of the file or are cut short by it, hold only zeros, hold no records
//     (overwritten), are listed a second time, or are a copy of a block read already.
//   - The IndexPages: 0, then each next one while the one before continues or is lost, or says
//     it is the last although none of its blocks holds an end record and the next is sound.
//   - IndexPages that are gone (cut off, zeroed, overwritten) make their blocks unlisted; those
//     that hold records are carved. A carved block goes after the block whose cut text line it
//     completes (its first record begins where that one ends, with the codes and runs the line's
//     header asks for); the rest, where nothing says, in file order where the first lost
//     IndexPage stood, the one that begins a document first.
//   - kChain carves only what the chain needs: when an IndexPage it runs into is gone, or no
//     IndexPage survives, every unlisted block that holds records, since nothing tells the lost
//     page's blocks from stale ones; when every IndexPage survives, nothing. It leaves out a
//     carved run of blocks that begins a document of its own when the listed chain has its
//     beginning.
//   - kAll carves every unlisted block that holds records whatever survives: an earlier
//     draft's text left in unused blocks comes back. Where no IndexPage is lost it comes before
//     the document, whose own first block then sets its rulers again.
//   - Only one end record can be read: a carved block that holds one of its own while the
//     chain has its end, or a second one, is left out (an earlier draft's end).
// Each repair is a warning of kind "salvage" with the file offset it concerns. A file that holds
// no block of records with text has nothing to salvage.
//
// Memory: a survey of at most 32768 blocks (every data block lies in the first 16 MiB) and the
// order; time linear in those blocks. The view reads the file only when it is read.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/result.h"
#include "samna/samna.h"

namespace samna::convert::salvage {

enum class Mode : uint8_t { kChain, kAll };

struct Stats {
  uint64_t kept = 0;         // listed blocks read
  uint64_t dropped = 0;      // listed blocks left out
  uint64_t carved = 0;       // unlisted blocks read
  uint64_t joins = 0;        // carved blocks placed by the record they complete
  uint64_t gaps = 0;         // places where the text goes on across missing data
  uint64_t bridges = 0;      // the view's own blocks that end and begin records at gaps
  uint64_t lostPages = 0;    // IndexPages the chain needs whose IndexBlock is gone
  uint64_t streamBytes = 0;  // the repaired logical stream, bridges included
};

class ViewPlan;

class RepairedView {
 public:
  // Builds the view of `file` (`size` bytes), reading it once; null when there is nothing to
  // salvage. `file` must outlive the view; file() reads it.
  static std::unique_ptr<RepairedView> build(BlockFile *file, uint64_t size, Mode mode);
  ~RepairedView();
  RepairedView(const RepairedView &) = delete;
  RepairedView &operator=(const RepairedView &) = delete;

  // A BlockFile over the view that reads `file` underneath, positioned at 0. Its close closes
  // nothing; it has no open.
  BlockFile *file();
  // Another BlockFile over the same view with a position of its own, reading `inner` (the same
  // file, opened again, for a reader on another thread). Lives until the view does.
  BlockFile *fileOver(BlockFile *inner);

  uint64_t size() const;  // the view's size in bytes
  const Warnings &repairs() const;
  const Stats &stats() const;
  // The view's block `block` begins the text that goes on after missing data: a reader that
  // enters it marks a gap there. Never true of the view's own IndexBlocks and bridges.
  bool startsAfterGap(uint32_t block) const;
  // The reading order passes the start of such a block after view block `from` and up to view
  // block `to`: a reader that made output in `from` and makes its next in `to` marks a gap
  // before it, also when the block after the gap gave no output of its own. False when `to`
  // is not read, or not after `from` (a block not read counts as before every one).
  bool gapBetween(uint32_t from, uint32_t to) const;
  // The view's block `block` is one of its own (an IndexBlock or a bridge), not the file's.
  bool synthetic(uint32_t block) const;

 private:
  explicit RepairedView(std::unique_ptr<ViewPlan> plan, BlockFile *file);
  struct Reader;

  std::unique_ptr<ViewPlan> plan_;
  std::vector<std::unique_ptr<Reader>> readers_;
};

// For info --salvage: the figures in words, one value for the text form's "salvage" line
// ("12 kept, 3 dropped, 40 carved (35 joined), 20 gaps, 1 lost IndexPage, 2 bridges,
// 204800 stream bytes"), and as one JSON object with keys kept, dropped, carved, joins, gaps,
// lost_pages, bridges and stream_bytes, in that order.
std::string salvageSummary(const Stats &stats);
nlohmann::ordered_json salvageJson(const Stats &stats);

}  // namespace samna::convert::salvage
