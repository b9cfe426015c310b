// What a person asks first about a file: is it a Samna document, what does it hold, and what is
// wrong with it. The core's own walk of the file; it never calls the filter.
#pragma once

#include <cstdint>
#include <string_view>

#include "api/result.h"
#include "info/block_walk.h"
#include "info/record_walk.h"
#include "model/paragraph.h"
#include "render/sink.h"
#include "samna/samna.h"

namespace samna::convert {

// How sure info is that a file is a Samna document:
//
//   no        the file is shorter than one block (512 bytes), or it does not begin with the
//             signature 0x1A 0x53, or IndexPage 0 lists no data block that begins inside the
//             file, or the logical stream does not begin with a record marker 0xF5.
//   yes       none of that, every data block IndexPage 0 lists lies whole inside the file, and
//             the records parse: a body start, an end record and no damage anywhere.
//   probably  neither: a Samna document by its first block and first record, damaged further on.
enum class Confidence : uint8_t { kNo, kProbably, kYes };

// "yes", "probably" or "no".
std::string_view confidenceWord(Confidence confidence);
// The media type of a file judged a Samna document; empty for a confidence of "no".
std::string_view mimeType(Confidence confidence);

// The checks behind the confidence.
struct InfoChecks {
  bool signature = false;      // the bytes 0x1A 0x53 at offset 0
  bool entriesInside = false;  // IndexPage 0 lists data blocks, every one whole inside the file
  bool dataInside = false;     // IndexPage 0 lists at least one block that begins inside the file
  bool markerAtStart = false;  // the stream's first byte is a record marker 0xF5
  bool recordsParse = false;   // a body start, an end record, no damage
};

struct InfoReport {
  Confidence confidence = Confidence::kNo;
  InfoChecks checks;
  uint64_t size = 0;
  uint32_t indexPages = 0;   // IndexPages the stream steps through, IndexBlock in the file
  uint64_t dataBlocks = 0;   // their used entries
  info::StreamContents contents;
  Attrs attributes = 0;      // SAMNA_ATTR_* of the attributes switched on somewhere
  Warnings findings;         // kinds "damage" and "note", in stream order
};

// Walks the file's block chain and its record stream. Memory stays bounded whatever the file,
// time is linear in the stream, which stops at the end of the file or after kStreamLimit bytes.
// With a `shelf`, the blocks the walk jumps to go on it for the filter's read beside it.
InfoReport inspect(BlockFile *file, uint64_t fileSize, BlockShelf *shelf = nullptr);

// One JSON object on one line, then "\n"; keys in a fixed order.
void writeInfoJson(const InfoReport &report, std::string_view name, Sink &out);
// The same for a person: a few aligned lines.
void writeInfoText(const InfoReport &report, std::string_view name, Sink &out);

}  // namespace samna::convert
