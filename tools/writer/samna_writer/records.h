// SPDX-License-Identifier: BSD-2-Clause
// Writing the record stream of a Samna document: records of any type, the body start, ruler
// records, text lines in both variants, the end record and stray bytes between them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace samna::writer {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t kMarker = 0xF5;
inline constexpr uint8_t kTextLine = 1;
inline constexpr uint8_t kRuler = 3;
inline constexpr uint8_t kBodyStart = 0xFE;
inline constexpr uint8_t kEnd = 0xFF;

// One character of a pairs-variant line.
struct Pair {
  uint8_t code;
  uint8_t attr = 0;
};

// One attribute run of a text-variant line.
struct Run {
  uint8_t attr;
  uint8_t length;
};

// One (code, value) pair of a ruler entry: 'L', 'R', 'N' or any other code for a tab stop.
struct RulerPair {
  uint8_t code;
  uint8_t value;
};

// A ruler entry; its word count is 6 + the pairs unless stated otherwise (0 leaves the ruler
// alone and writes the count word only).
struct RulerEntry {
  std::vector<RulerPair> pairs;
  std::optional<int16_t> count;

  static RulerEntry unchanged() { return {{}, int16_t{0}}; }
  static RulerEntry margins(uint8_t left, uint8_t right, std::vector<RulerPair> tabs = {});
};

struct RulerRecord {
  std::array<uint8_t, 60> formatMap{};  // entry f - 1: the ruler (from 1) of format number f
  std::vector<RulerEntry> entries;      // ruler 1, ruler 2, ...
  Bytes tail;                           // uninterpreted bytes after the entries
  std::optional<uint16_t> length;       // the stated payload length, when not the true one

  // Format number f selects ruler f, for f from 1 to the number of entries.
  static RulerRecord identity(std::vector<RulerEntry> entries);
};

// A text-variant line: its codes, then its attribute runs.
struct TextLine {
  uint8_t format = 0;
  Bytes codes;
  std::vector<Run> runs;  // the first run comes with the header
  Bytes tail;             // uninterpreted bytes after the runs
  uint8_t hasText = 1;
  std::optional<int16_t> textLength;  // the stated T, when not the number of codes
  std::optional<uint16_t> length;     // the stated payload length, when not the true one
};

// A pairs-variant line; its length makes N = L / 2 - 8 pairs.
struct PairsLine {
  uint8_t format = 0;
  std::vector<Pair> pairs;
  bool oddLength = false;          // a 3-byte tail in place of 2
  std::optional<uint16_t> length;  // the stated payload length, when not the true one
};

class Records {
 public:
  Records &raw(const Bytes &bytes);  // stray bytes, or anything at all
  Records &record(uint8_t type, const Bytes &payload);
  Records &record(uint8_t type, uint16_t statedLength, const Bytes &payload);
  Records &bodyStart(const Bytes &payload = {});
  Records &ruler(const RulerRecord &ruler);
  Records &line(const TextLine &line);
  Records &line(const PairsLine &line);
  // A text-variant line in one attribute run.
  Records &text(std::string_view codes, uint8_t attr = 0, uint8_t format = 0);
  // A pairs-variant line, every character with the same attribute byte.
  Records &pairs(std::string_view codes, uint8_t attr = 0, uint8_t format = 0);
  Records &end();

  const Bytes &bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

Bytes rulerPayload(const RulerRecord &ruler);
Bytes linePayload(const TextLine &line);
Bytes linePayload(const PairsLine &line);

// Bytes of a string, for codes written as text.
Bytes bytesOf(std::string_view text);

}  // namespace samna::writer
