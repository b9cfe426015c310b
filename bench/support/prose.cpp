// SPDX-License-Identifier: BSD-2-Clause
#include "prose.h"

#include <random>
#include <string_view>
#include <vector>

#include "samna_writer/container.h"

namespace samna::bench {
namespace {

constexpr uint8_t kParagraphEnd = 17;
constexpr uint8_t kLeadingIndent = 175;
constexpr uint8_t kSpecials[] = {26, 249};
constexpr uint8_t kAttributes[] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x60};
// Equals the number of rulers in proseRulers(); paragraph() draws a format from 1 to 4.
constexpr int kFormats = 4;

constexpr std::string_view kWords[] = {
    "the",   "of",      "and",     "a",       "to",    "in",    "letter", "is",      "archive", "document",
    "for",   "was",     "minutes", "meeting", "board", "with",  "report", "quarter", "sales",   "figures",
    "draft", "revised", "section", "page",    "that",  "by",    "office", "review",  "budget",  "schedule",
    "March", "1987,",   "as",      "agreed.", "will",  "be",    "sent",   "copies",  "(see",    "below)",
    "on",    "their",   "file;",   "notes",   "costs", "total", "$4,512", "each"};

// One line under construction: a code and an attribute byte per character.
struct Line {
  Bytes codes;
  Bytes attrs;
  // Adds to both vectors at once, so that index i means the same character in each; writePairs
  // relies on it.
  void put(uint8_t code, uint8_t attr) {
    codes.push_back(code);
    attrs.push_back(attr);
  }
};

// Writes random paragraphs into `out`, which must outlive it. All choices draw on one generator,
// so adding, removing or reordering a pick() changes all the text that follows for the same seed.
class Prose {
 public:
  Prose(writer::Records &out, Variant variant, uint32_t seed) : out_(out), variant_(variant), random_(seed) {}

  void paragraph() {
    const uint8_t format = static_cast<uint8_t>(1 + pick(kFormats));
    // The coin is tossed only for kMixed, so one seed gives different text in kMixed than in the
    // other two variants.
    const bool pairs = variant_ == Variant::kPairs || (variant_ == Variant::kMixed && pick(2) == 0);
    const int lines = 1 + pick(7);
    for (int i = 0; i < lines; ++i) {
      const Line line = makeLine(i == 0, i + 1 == lines);
      if (pairs) {
        writePairs(line, format);
      } else {
        writeText(line, format);
      }
    }
  }

 private:
  // Gives 0 to n - 1. The standard fixes mt19937's output but not that of its distributions, so
  // the plain remainder keeps a seed's text the same with every library.
  int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  Line makeLine(bool first, bool last) {
    Line line;
    if (first && pick(3) == 0) {
      for (int i = 0, n = 1 + pick(2); i < n; ++i) line.put(kLeadingIndent, 0);
    }
    // A target of 50 to 75 that the last word may overrun: at 49 characters with a target of 50, a
    // space and "document" make 58. Indent codes count towards it.
    const size_t target = 50 + static_cast<size_t>(pick(26));
    while (line.codes.size() < target) {
      // No space goes at the start of a line or straight after an indent code.
      if (!line.codes.empty() && line.codes.back() != kLeadingIndent) line.put(' ', 0);
      putWord(line);
    }
    if (last) line.put(kParagraphEnd, 0);
    return line;
  }

  void putWord(Line &line) {
    // One attribute covers the whole word, while the spaces between words stay at 0, so a marked
    // word switches it on and off again.
    const uint8_t attr = pick(12) == 0 ? kAttributes[pick(std::size(kAttributes))] : 0;
    for (char c : kWords[pick(std::size(kWords))]) line.put(static_cast<uint8_t>(c), attr);
    if (pick(40) == 0) line.put(kSpecials[pick(std::size(kSpecials))], attr);
  }

  void writeText(const Line &line, uint8_t format) {
    writer::TextLine text;
    text.format = format;
    text.codes = line.codes;
    for (const uint8_t attr : line.attrs) {
      // Starts a new run when the attribute changes or the run has reached 255. Four characters
      // with 0 and then two with 0x40 become runs of 4 and 2.
      if (text.runs.empty() || text.runs.back().attr != attr || text.runs.back().length == 255) {
        text.runs.push_back({attr, 0});
      }
      ++text.runs.back().length;
    }
    out_.line(text);
  }

  void writePairs(const Line &line, uint8_t format) {
    writer::PairsLine pairs;
    pairs.format = format;
    pairs.pairs.reserve(line.codes.size());
    for (size_t i = 0; i < line.codes.size(); ++i) pairs.pairs.push_back({line.codes[i], line.attrs[i]});
    out_.line(pairs);
  }

  writer::Records &out_;
  Variant variant_;
  std::mt19937 random_;
};

std::vector<writer::RulerPair> stopsEvery(uint8_t from, uint8_t step, int count) {
  std::vector<writer::RulerPair> stops;
  stops.reserve(static_cast<size_t>(count));
  // stopsEvery(20, 10, 3) gives 20, 30 and 40. The last position must fit in a byte; the highest
  // asked for here is 10 + 11 * 5 = 65.
  for (int i = 0; i < count; ++i) stops.push_back({'T', static_cast<uint8_t>(from + i * step)});
  return stops;
}

}  // namespace

writer::RulerRecord proseRulers() {
  using writer::RulerEntry;
  return writer::RulerRecord::identity({
      RulerEntry::margins(10, 75, stopsEvery(20, 10, 3)),
      RulerEntry::margins(15, 70, {{'N', 50}, {'T', 25}}),
      RulerEntry::margins(5, 80, stopsEvery(10, 5, 12)),
      RulerEntry::margins(20, 60),
  });
}

void appendProse(writer::Records &records, size_t bytes, Variant variant, uint32_t seed) {
  Prose prose(records, variant, seed);
  // Counts from the present size, so what `records` already holds doesn't use up `bytes`. The last
  // paragraph is finished even if it runs past the mark, and 0 bytes add nothing.
  const size_t until = records.size() + bytes;
  while (records.size() < until) prose.paragraph();
}

writer::Records proseDocument(size_t bytes, Variant variant, uint32_t seed) {
  writer::Records records;
  records.ruler(proseRulers()).bodyStart();
  appendProse(records, bytes, variant, seed);
  records.end();
  return records;
}

ProseFile shuffledProseFile(size_t bytes, uint32_t seed) {
  const writer::Records records = proseDocument(bytes, Variant::kMixed, seed);
  // The one seed goes to both the text and the packing. The length given includes the rulers, body
  // start and end record, so it exceeds `bytes`.
  return {writer::pack(records.bytes(), {.seed = seed}).file, records.size()};
}

}  // namespace samna::bench
