// SPDX-License-Identifier: BSD-2-Clause
// Documents of realistic text for the benchmarks: paragraphs of words in lines of 50 to 75
// characters, both line variants, several rulers with tab stops, attribute switches, leading
// indent codes and the odd special character, all made with the project's writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "samna_writer/records.h"

namespace samna::bench {

using writer::Bytes;

// Which line variant the paragraphs are written in.
enum class Variant { kText, kPairs, kMixed };

// The rulers every benchmark document starts with: four margins, with plain and aligned stops.
writer::RulerRecord proseRulers();

// Appends whole paragraphs to `records` until it has grown by at least `bytes` bytes.
void appendProse(writer::Records &records, size_t bytes, Variant variant, uint32_t seed);

// A record stream: body start, the rulers, about `bytes` bytes of paragraphs, the end record.
writer::Records proseDocument(size_t bytes, Variant variant, uint32_t seed = 1);

// A whole file: a prose document of about `bytes` bytes in both line variants, its data blocks
// shuffled over IndexPages as many as it needs.
struct ProseFile {
  Bytes file;
  uint64_t logicalBytes = 0;  // the record stream's length
};
ProseFile shuffledProseFile(size_t bytes, uint32_t seed);

}  // namespace samna::bench
