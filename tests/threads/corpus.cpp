// SPDX-License-Identifier: BSD-2-Clause
#include "corpus.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "samna_writer/container.h"

namespace samna::test {
namespace {

using writer::PackOptions;
using writer::Records;
using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;

// Builds a fixed set of documents in memory, well-formed and damaged, and pairs each with a name
// and a reading plan. Small builders assemble records or raw bytes into file images, which build()
// combines with the plans. Random content comes from mt19937 engines with constant seeds, so the
// same records come back in each run. corpus() runs build() once and hands every caller the same
// constant vector.
constexpr uint8_t kParagraphEnd = 17;

// The third ruler lists its pairs out of order (16, then 3) and goes past its own margin argument
// of 75 with 77 and 255.
RulerRecord rulers() {
  return RulerRecord::identity({
      RulerEntry::margins(10, 65, {{'T', 20}, {'N', 40}, {'T', 50}}),
      RulerEntry::margins(5, 70),
      RulerEntry::margins(0, 75, {{'T', 8}, {'T', 16}, {'L', 3}, {'N', 24}, {'R', 77}, {'T', 255}}),
      RulerEntry::margins(15, 60, {{'N', 30}}),
  });
}

// Paragraphs of words in both line variants, with attribute switches, rulers, leading indent
// codes and special characters, until `bytes` bytes of records have been written.
class Prose {
 public:
  Prose(Records &out, uint32_t seed) : out_(out), random_(seed) {}

  void fill(size_t bytes) {
    // Counted from what out_ already holds, so the ruler and body start are extra. The size is
    // tested between paragraphs only, so the last one may overshoot.
    const size_t until = out_.size() + bytes;
    while (out_.size() < until) paragraph();
  }

 private:
  // codes and attrs run in parallel: put() grows both together, and the writers rely on equal
  // lengths.
  struct Line {
    Bytes codes, attrs;
    void put(uint8_t code, uint8_t attr) {
      codes.push_back(code);
      attrs.push_back(attr);
    }
  };

  // Gives 0 to n - 1; n must be above 0. Every choice draws from the one engine, so an added or
  // removed call changes all content after it.
  int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  // All lines of a paragraph share one format and one line variant; only the last of them carries
  // the paragraph end.
  void paragraph() {
    const auto format = static_cast<uint8_t>(pick(6));  // 0 keeps the ruler, 5 maps to none
    const bool pairs = pick(2) == 0;
    for (int i = 0, lines = 1 + pick(5); i < lines; ++i) {
      const Line line = makeLine(i + 1 == lines);
      if (pairs) {
        writePairs(line, format);
      } else {
        writeText(line, format);
      }
    }
  }

  Line makeLine(bool last) {
    static constexpr std::string_view kWords[] = {"minutes", "of",    "the", "board",   "meeting",
                                                  "March",   "1987,", "as",  "agreed;", "$4,512"};
    static constexpr uint8_t kAttrs[] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x41, 0x82};
    static constexpr uint8_t kOdd[] = {26, 249, 35, 196, 208, 94, 0, 27, 159, 209};
    Line line;
    if (pick(3) == 0) {
      for (int i = 0, n = 1 + pick(3); i < n; ++i) line.put(pick(2) == 0 ? 175 : 250, 0);
    }
    // The target is 20 to 69 codes, indent codes included. It is tested before each word, so a
    // line can pass it: from 68 codes, a seven-letter word, an odd code and a space give 77.
    for (size_t target = 20 + static_cast<size_t>(pick(50)); line.codes.size() < target;) {
      const uint8_t attr = pick(6) == 0 ? kAttrs[pick(std::size(kAttrs))] : 0;
      for (char c : kWords[pick(std::size(kWords))]) line.put(static_cast<uint8_t>(c), attr);
      if (pick(15) == 0) line.put(kOdd[pick(std::size(kOdd))], attr);
      // The space has attribute 0, so whatever the word switched on goes off again before the next
      // word.
      line.put(' ', 0);
    }
    if (last) line.put(kParagraphEnd, 0);
    return line;
  }

  // Run-length encodes the attributes: 0, 0, 0x40, 0x40, 0 becomes the runs {0, 2}, {0x40, 2}, {0,
  // 1}. A new run starts at length 0 and the increment below counts its first code.
  void writeText(const Line &line, uint8_t format) {
    writer::TextLine text;
    text.format = format;
    text.codes = line.codes;
    for (const uint8_t attr : line.attrs) {
      if (text.runs.empty() || text.runs.back().attr != attr) text.runs.push_back({attr, 0});
      ++text.runs.back().length;
    }
    out_.line(text);
  }

  void writePairs(const Line &line, uint8_t format) {
    writer::PairsLine pairs;
    pairs.format = format;
    pairs.oddLength = pick(4) == 0;
    for (size_t i = 0; i < line.codes.size(); ++i) pairs.pairs.push_back({line.codes[i], line.attrs[i]});
    out_.line(pairs);
  }

  Records &out_;
  std::mt19937 random_;
};

// The ruler and body start must precede the prose, because text lines before the body start are
// skipped.
Records prose(size_t bytes, uint32_t seed) {
  Records records;
  records.ruler(rulers()).bodyStart();
  Prose(records, seed).fill(bytes);
  records.end();
  return records;
}

Bytes packed(const Records &records, const PackOptions &options = {}) {
  return writer::pack(records.bytes(), options).file;
}

Bytes letters() {
  Records r;
  r.bodyStart()
      .text("Dear members of the board,\x11")
      .text("the minutes of the meeting of")
      .pairs("12 March are enclosed.\x11")
      .text("\x11")
      .pairs("Yours,\x11")
      .end();
  return packed(r);
}

Bytes rulerChanges() {
  Records r;
  RulerRecord second = rulers();
  second.formatMap = {};
  // The map is indexed by format minus one and holds ruler numbers counted from one: format 1 now
  // selects ruler 4 and format 2 ruler 1. Clearing the map first removes the identity mapping of
  // the other formats.
  second.formatMap[0] = 4;
  second.formatMap[1] = 1;
  second.entries[1] = RulerEntry::unchanged();
  r.ruler(rulers()).bodyStart();
  for (uint8_t f = 0; f <= 5; ++f) r.text("a line under this format\x11", 0, f);
  r.ruler(second);
  r.text("format one now selects ruler four", 0, 1).text(" and two ruler one\x11", 0, 2);
  r.pairs("an empty tab row follows\x11", 0, 3).end();
  return packed(r);
}

Bytes attributes() {
  Records r;
  r.bodyStart();
  // The first five bytes add one attribute bit at a time. 0x00 then clears them all, so 0x82
  // arrives with nothing in force.
  for (uint8_t attr : {0x40, 0x60, 0x70, 0x78, 0x7C, 0x41, 0x00, 0x82, 0x04, 0xFE, 0x01}) {
    r.pairs("attr", attr);
  }
  writer::TextLine runs;
  runs.codes = writer::bytesOf("bold italic plain\x11");
  // The first run covers no code, the next two cover "bold " (5) and "italic " (7). The inner run
  // of length 0 then holds for the rest of the line, so the last run is not reached.
  runs.runs = {{0x40, 0}, {0x40, 5}, {0x20, 7}, {0x00, 0}, {0x10, 3}};
  r.line(runs);
  r.text("all off again\x11", 0).end();
  return packed(r);
}

Bytes indentsAndSpecials() {
  Records r;
  // A hex escape takes in every hex digit after it, so literals are split where text such as
  // "first" or "ened" follows one.
  r.bodyStart()
      .text(
          "\xAF\xAF"
          "first line indented twice")
      .text(
          "\xFA"
          "then once\x11")
      .pairs(
          "\x23\x9F\xAF"
          "after 35 and 159 the 175 still counts\x11")
      .text(
          "short\xD0"
          "ened by 208 and cut here")
      .text("x\xD0\xD0y\xD0z the rest is dropped\x11")
      .pairs("no join \xC4 after a 196")
      .text("specials \x1A \xF9 \x1B \x5E \x01 \xD1\x11");
  r.raw({0x00, 0x00, 0x13}).end();  // stray bytes before the end record
  return packed(r);
}

Bytes longLines() {
  std::string codes;
  for (int i = 0; codes.size() < 5000; ++i) codes += i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
  codes += '\x11';
  Records r;
  r.bodyStart().text(codes, 0x20).pairs(std::string(600, 'p') + "\x11").text("after\x11").end();
  return packed(r);
}

// Bytes of `file` overwritten at random places (also in IndexBlocks).
Bytes flipped(Bytes file, int count, uint32_t seed) {
  // The file must not be empty, as its size is the divisor. A place can be hit twice, so count is
  // an upper limit on changed bytes.
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) file[random() % file.size()] = static_cast<uint8_t>(random());
  return file;
}

Bytes badRecords() {
  Records r;
  r.text("a text line before the body start is skipped\x11");
  r.record(2, {0xF5, 0x01, 0x00, 0x00, 0xF5});
  RulerRecord shortStated = rulers();
  shortStated.length = 160;  // its entries run past the stated length
  r.ruler(shortStated).bodyStart();
  writer::TextLine huge;
  // 0x9000 here and 0x8004 below both have the top bit set, so as signed 16-bit numbers they are
  // negative; 0x8004 is -32764.
  huge.codes = writer::bytesOf("huge stated length");
  huge.runs = {{0, 18}};
  huge.length = 0x9000;
  r.line(huge);
  writer::PairsLine negative;
  negative.pairs = {{'n', 0}, {'e', 0}, {'g', 0}};
  negative.length = 0x8004;
  r.line(negative);
  RulerRecord wild;
  wild.formatMap.fill(200);
  wild.entries = {{{{'L', 250}, {'R', 1}}, int16_t{12}}, {{}, int16_t{-3}}};  // 6 pairs stated, 2 written
  r.ruler(wild);
  r.text("format beyond the rulers\x11", 0, 61).text("and one mapped past them\x11", 0, 1);
  // A text length far beyond the codes: the line takes in the rest of the document.
  writer::TextLine lying;
  lying.codes = writer::bytesOf("T says more");
  lying.textLength = 0x7FFF;
  lying.runs = {{0, 11}};
  r.line(lying).text("never reached as a line\x11").end();
  return packed(r);
}

// A whole line header stating 16 KiB of pairs: the line runs into the end of the data.
Bytes lineRunsPastTheEnd() {
  Records r;
  // The bytes 00 40 are 0x4000 with the low byte first, or 16384. Thirteen zeros complete the
  // header, and only three pairs follow it.
  r.bodyStart().pairs("a sound line\x11").raw({0xF5, 0x01, 0x00, 0x40, 0x00}).raw(Bytes(13, 0));
  r.raw({'e', 0, 'o', 0, 'f', 0});
  return packed(r);
}

Bytes indexPastEnd() {
  Records first;
  first.ruler(rulers()).bodyStart();
  while (first.size() < 700) first.text("two blocks, then one past the end of the file\x11", 0, 1);
  const Bytes &bytes = first.bytes();
  writer::Image image;
  image.setIndex(0, {writer::kSignature, 1, 0, {1, 0, -5, 2, 30000}});
  image.setBlock(1, Bytes(bytes.begin(), bytes.begin() + 512));
  // The loop above leaves at least 700 bytes, so block 1 is full and block 2 gets at least 188;
  // min() keeps the end iterator inside the vector.
  image.setBlock(2, Bytes(bytes.begin() + 512, bytes.begin() + std::min<size_t>(bytes.size(), 1024)));
  // The last entry names a block past the end of the file; the continuation word promises an
  // IndexPage that is not there either.
  return image.bytes();
}

Bytes noEndRecord() {
  Records r = prose(3000, 5);
  // This is a copy, so the cut into the end record leaves r as it was.
  Bytes bytes = r.bytes();
  bytes.resize(bytes.size() - 2);
  return writer::pack(bytes).file;
}

Bytes garbage(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  // About one byte in four is 0xF5, the byte that opens a line header, so that record starts turn
  // up often among the noise.
  for (uint8_t &b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xF5 : random());
  return bytes;
}

std::vector<Case> build() {
  const ReadPlan whole{};
  const ReadPlan everyParagraph{.stopEvery = 1, .markEvery = 5, .restores = 4};
  // Stops at paragraphs 2, 5, 8 and so on, counted from 0, and marks read calls 0, 2, 4. With 11
  // marks, the six restores go to marks 0, 2, 4, 6, 8 and 10.
  const ReadPlan everyThird{.stopEvery = 3, .markEvery = 2, .restores = 6};

  const Records big = prose(400 << 10, 21);  // 4 IndexPages
  const Records small = prose(60 << 10, 22);
  const Bytes bigFile = packed(big);
  Bytes truncated = bigFile;
  // 150000 is no multiple of 512, so the cut falls 496 bytes into a block.
  truncated.resize(150000);

  // The concurrent tests look up "four IndexPages" and "small pages shuffled" by name and expect
  // both to reach page 3 or beyond.
  std::vector<Case> cases = {
      {"letters", letters(), whole},
      {"ruler changes", rulerChanges(), everyParagraph},
      {"attributes", attributes(), whole},
      {"indents and specials", indentsAndSpecials(), everyParagraph},
      {"long lines", longLines(), whole},
      {"four IndexPages", bigFile, whole},
      {"four IndexPages in steps", bigFile, everyThird},
      {"small pages shuffled", packed(small, {.perPage = 5, .seed = 99, .emptyEvery = 2}), everyParagraph},
      {"read on past empty entries", packed(small, {.perPage = 9, .trailingEmpty = 2}), everyThird},
      {"descending blocks", packed(small, {.descending = true}), whole},
      {"damaged: truncated in page 1", truncated, everyThird},
      {"damaged: bytes overwritten", flipped(packed(prose(100 << 10, 23)), 300, 7), everyParagraph},
      {"damaged: IndexBlock overwritten", flipped(packed(small, {.perPage = 40}), 40, 8), whole},
      {"damaged: record lengths", badRecords(), everyParagraph},
      {"damaged: index past the end", indexPastEnd(), whole},
      {"damaged: line runs past the end", lineRunsPastTheEnd(), everyParagraph},
      {"damaged: no end record", noEndRecord(), everyParagraph},
      {"damaged: random bytes", garbage(20000, 9), everyParagraph},
      {"damaged: empty file", {}, whole},
  };
  return cases;
}

}  // namespace

const std::vector<Case> &corpus() {
  // Initialization of a local static runs once even if several threads arrive together; afterwards
  // the cases are only read, so threads share them without a lock.
  static const std::vector<Case> cases = build();
  return cases;
}

}  // namespace samna::test
