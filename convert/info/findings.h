// What the info walk finds wrong or unusual in a file, merged and capped: damage (the file is
// not as the format says) and notes (allowed, but not what a writer makes), each with its
// logical-stream offset and the file offset of the byte there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "api/result.h"

namespace samna::convert::info {

inline constexpr const char *kDamage = "damage";
inline constexpr const char *kNote = "note";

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
