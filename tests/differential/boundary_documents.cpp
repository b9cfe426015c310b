// SPDX-License-Identifier: BSD-2-Clause
#include "boundary_documents.h"

#include <random>

namespace samna::test {
namespace {

using writer::Bytes;

// Builds test documents from a seeded random source, so a given lead yields the same records on
// every run. boundaryDocument writes the rulers, the stray bytes and then, for each length, one
// text line and one pairs line drawn from a Lines object. Since the draws come from one generator
// in sequence, an added or moved draw changes what follows it.
constexpr uint8_t kAttributes[] = {0, 0, 0, 0, 0x40, 0x08, 0x04, 0x20, 0x10, 0x41, 0x01, 0x7C};
constexpr uint32_t kLengths[] = {0, 1, 2, 17, 60, 199, 200, 201, 255, 300, 511, 512, 513, 700, 45};

class Lines {
 public:
  explicit Lines(uint32_t seed) : random_(seed) {}

  // A line's codes: mostly letters and spaces, with any code at all now and then.
  Bytes codes(uint32_t length) {
    Bytes codes;
    for (uint32_t i = 0; i < length; ++i) {
      const uint32_t roll = pick(16);
      codes.push_back(roll == 0  ? static_cast<uint8_t>(pick(256))
                      : roll < 3 ? uint8_t{' '}
                                 : static_cast<uint8_t>('a' + pick(26)));
    }
    return codes;
  }

  uint8_t attribute() { return kAttributes[pick(std::size(kAttributes))]; }

  writer::TextLine text(uint32_t length) {
    writer::TextLine line;
    line.format = static_cast<uint8_t>(pick(4));
    line.codes = codes(length);
    // A line of length 0 still gets one run. A zero run counts as one toward covered, so each pass
    // moves on, and the last run may reach past the line: for length 60, a first run of 80 ends
    // the loop.
    for (uint32_t covered = 0; covered < length || line.runs.empty();) {
      const auto run = static_cast<uint8_t>(pick(5) == 0 ? 0 : 1 + pick(80));
      line.runs.push_back({attribute(), run});
      covered += run == 0 ? 1 : run;
    }
    return line;
  }

  writer::PairsLine pairs(uint32_t length) {
    writer::PairsLine line;
    line.format = static_cast<uint8_t>(pick(4));
    uint8_t attr = 0;
    for (uint8_t code : codes(length)) {
      if (pick(20) == 0) attr = attribute();
      line.pairs.push_back({code, attr});
    }
    line.oddLength = pick(2) == 0;
    return line;
  }

 private:
  // The standard fixes the output of mt19937 but not that of its distributions, so a plain
  // remainder draws the same values with every standard library. n must not be 0.
  uint32_t pick(size_t n) { return static_cast<uint32_t>(random_() % n); }
  std::mt19937 random_;
};

writer::RulerRecord rulers() {
  using writer::RulerEntry;
  return writer::RulerRecord::identity({
      RulerEntry::margins(10, 75, {{'T', 20}, {'N', 40}}),
      RulerEntry::margins(5, 80),
      RulerEntry::margins(20, 60, {{'T', 30}}),
  });
}

}  // namespace

writer::Records boundaryDocument(uint32_t lead) {
  writer::Records records;
  records.ruler(rulers()).bodyStart().raw(Bytes(lead, 0));
  // The seed follows the lead, so another lead changes the lines themselves as well as their
  // offsets.
  Lines lines(lead + 1);
  for (uint32_t length : kLengths) {
    records.line(lines.text(length));
    records.line(lines.pairs(length));
  }
  records.text("end of the document\x11");
  return records.end();
}

std::vector<uint8_t> boundaryFile(uint32_t lead, uint32_t shuffle) {
  return writer::pack(boundaryDocument(lead).bytes(), {.seed = shuffle}).file;
}

}  // namespace samna::test
