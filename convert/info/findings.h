// SPDX-License-Identifier: BSD-2-Clause
// What the info walk finds wrong or unusual in a file, merged and capped: damage (the file is
// not as the format says) and notes (allowed, but not what a writer makes), each with its
// logical-stream offset and the file offset of the byte there.
//
// Damage: the file is empty; an IndexBlock cut short by the end of the file, or past it though
// the page before says another follows; a data block past the end of the file, or cut short by
// it; stray bytes where a record marker was expected (one finding per run, with its length);
// text line records before the body start (one finding, counted); a record cut short by the end
// of the data, or a marker as its last byte; a ruler record whose entries count more bytes than
// its length; a text line that takes more bytes than its length; no end record, or a stream that
// runs past the walk's limit (the one kept whatever else is dropped).
// Notes: records of a type the reader skips (one per type, counted); a data block listed more
// than once (one per block, counted), or an entry that lists an IndexBlock; an IndexPage that
// lists no data block, or one that continues after empty entries, so that the stream reads on
// through the bytes that physically follow; records that go on past the last listed block.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "api/result.h"

namespace samna::convert::info {

inline constexpr const char *kDamage = "damage";
inline constexpr const char *kNote = "note";
inline constexpr const char *kLimit = "limit";

struct Where {
  int64_t stream = -1;  // -1: the stream never reaches it
  int64_t file = -1;
};

// Findings that come many times are counted under a key and reported once, where they first
// came, with how often.
enum class Tally : uint8_t {
  kSkippedType,    // key: the record type
  kRepeatedBlock,  // key: the block number
  kLineBeforeBody,
};

class Findings {
 public:
  void damage(std::string message, Where where) { add(kDamage, std::move(message), where); }
  void note(std::string message, Where where) { add(kNote, std::move(message), where); }
  void count(Tally tally, uint32_t key, Where where);
  // How the stream ended, when not at an end record: kept whatever else is dropped.
  void conclude(std::string message, Where where);
  // The walk stopped at the stream limit: kind "limit", no damage; kept like a conclusion.
  void stopped(std::string message, Where where);

  bool anyDamage() const { return damaged_; }

  // Everything found, in stream order (findings the stream never reaches last), at most
  // Warnings::kMax of them.
  Warnings finish() const;

 private:
  struct Counted {
    Where first;
    uint64_t times = 0;
  };

  void add(const char *kind, std::string message, Where where);

  Warnings single_;
  Warnings last_;
  std::map<std::pair<Tally, uint32_t>, Counted> counted_;
  bool damaged_ = false;
};

}  // namespace samna::convert::info
