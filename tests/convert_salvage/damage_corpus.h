// SPDX-License-Identifier: BSD-2-Clause
// The damage corpus, made as it is used: documents of several IndexPages with shuffled blocks
// and realistic prose (rulers, indents, attribute runs, tabs, both line variants), damaged the
// ways archives damage them: cut short, runs of blocks overwritten, IndexBlocks zeroed; a
// document whose unused blocks hold an earlier draft; and files of other formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samna_writer/container.h"

namespace samna::test::corpus {

using writer::Bytes;

// A document written with the project's writer: `paragraphs` paragraphs of prose from `seed`,
// its blocks shuffled with `seed` over as many IndexPages as it needs.
struct ProseOptions {
  uint32_t seed = 1;
  uint32_t paragraphs = 600;
  uint32_t emptyEvery = 0;  // an empty IndexBlock entry after every n used ones
};
writer::Packed proseDocument(const ProseOptions &options);

enum class Damage : uint8_t { kCut, kOverwrite, kFirstIndex, kLaterIndex };

struct Case {
  std::string name;
  Damage damage;
  Bytes file;
  bool rulerSurvives = true;  // the document's first block, which holds its ruler record
};

// Cut at 30, 50, 70 and 90 % of its size; 8 blocks at 70 % overwritten with random bytes;
// IndexBlock 0 zeroed; IndexBlock 1 zeroed.
std::vector<Case> damaged(const std::string &name, const writer::Packed &document);

// A document written over an earlier, longer draft of itself: the final version's blocks lie
// scattered among the draft's, and the draft's blocks that it did not reuse still hold their
// text.
struct StaleDocument {
  Bytes final;      // the final version alone, packed as a writer packs it
  Bytes file;       // the final version over the draft
  Bytes draftOnly;  // a document of the draft's paragraphs that the final version lacks
};
StaleDocument staleDocument(uint32_t seed);

// A zip archive, a PDF-like file and random bytes, each a few hundred kilobytes.
std::vector<Case> foreignFiles();

}  // namespace samna::test::corpus
