// SPDX-License-Identifier: BSD-2-Clause
// What a person asks first about a file: is it a Samna document, what does it hold, and what is
// wrong with it. The core's own walk of the file; it never calls the filter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "api/result.h"
#include "info/block_walk.h"
#include "info/record_walk.h"
#include "info/stream_limit.h"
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
  uint32_t indexPages = 0;  // IndexPages the stream steps through, IndexBlock in the file
  uint64_t dataBlocks = 0;  // their used entries
  info::StreamContents contents;
  Attrs attributes = 0;           // SAMNA_ATTR_* of the attributes switched on somewhere
  Warnings findings;              // kinds "damage", "note" and "limit", in stream order
  bool limited = false;           // the walk stopped at the stream limit
  std::array<uint8_t, 8> head{};  // the file's first bytes, to say what it begins with
  size_t headSize = 0;
  // What the filter's read delivers, counted by the converter: set by a caller that read the
  // document too (info does), else left at 0.
  uint64_t paragraphs = 0;
  uint64_t characters = 0;
  // What salvage's repaired view holds, when the file was read through one: a line's words and
  // a JSON object's text (set by the caller that made the view).
  std::string salvageWords;
  std::string salvageJson;
};

// Walks the file's block chain and its record stream. Memory stays bounded whatever the file,
// time is linear in the stream, which stops at the end of the file or at `limit`. The bytes of
// `image`, the file's first ones (loading/file_image.h), are read from there and not from
// `file`, which may then be null when the image holds the whole file.
InfoReport inspect(BlockFile *file, uint64_t fileSize, const info::StreamLimit &limit,
                   std::span<const uint8_t> image = {});
// The same under the default limit, worked out from the file's index.
InfoReport inspect(BlockFile *file, uint64_t fileSize);

// One JSON object on one line, then "\n"; keys in a fixed order.
void writeInfoJson(const InfoReport &report, std::string_view name, Sink &out);
// The same for a person: a few aligned lines; for a file that is no Samna document, which check
// said so, and nothing else.
void writeInfoText(const InfoReport &report, std::string_view name, Sink &out);
// The JSON line of an input that could not be read: its name, the message and the reason word.
void writeInfoError(std::string_view name, std::string_view message, const char *reason, Sink &out);

}  // namespace samna::convert
