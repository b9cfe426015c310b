// SPDX-License-Identifier: BSD-2-Clause
// Writes the sample documents of examples/ with the project's writer: a short letter, a report
// with rulers, tab stops, indents and every attribute and special, a long document over several
// IndexPages with shuffled blocks, a damaged one, and one holding every character code.
//
// usage: make_examples FOLDER
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::examples {
namespace {

using writer::Bytes;
using writer::Records;
using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;
using writer::TextLine;

// Attribute bytes: each switches its attribute on; a byte of 0 switches all of them off.
constexpr uint8_t kPlain = 0x00;
constexpr uint8_t kBold = 0x40;
constexpr uint8_t kItalic = 0x20;
constexpr uint8_t kUnderline = 0x10;
constexpr uint8_t kSubscript = 0x08;
constexpr uint8_t kSuperscript = 0x04;

// Character codes with a meaning of their own.
constexpr char kBreak = '\x11';
constexpr char kTab = '\x1A';
constexpr char kPageNumber = '#';
constexpr char kNoBreakSpace = '\xF9';
constexpr char kSoftHyphen = '\xC4';
constexpr char kIndent = '\xFA';
constexpr char kShortensLine = '\xD0';

// A text-variant line in attribute runs: each piece is an attribute byte and its text.
struct Piece {
  uint8_t attr;
  std::string text;
};

TextLine styled(const std::vector<Piece> &pieces, uint8_t format = 0) {
  TextLine line;
  line.format = format;
  for (const Piece &p : pieces) {
    line.codes.insert(line.codes.end(), p.text.begin(), p.text.end());
    line.runs.push_back({p.attr, static_cast<uint8_t>(p.text.size())});
  }
  return line;
}

Bytes framed(const Records &body) {
  Records all;
  all.bodyStart();
  all.raw(body.bytes());
  all.end();
  return all.bytes();
}

void write(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes letter() {
  Records r;
  r.ruler(RulerRecord::identity({RulerEntry::margins(10, 65)}));
  r.text("14 March 1989" + std::string(1, kBreak), kPlain, 1);
  r.text(std::string(1, kBreak), kPlain, 1);
  r.text("Dear Ms. Lindqvist," + std::string(1, kBreak), kPlain, 1);
  r.line(styled(
      {{kPlain, "Thank you for your letter of the second. The "}, {kBold, "survey maps"}, {kPlain, " you asked"}}, 1));
  r.text("about are ready, and I will send them by the end of the month, together with the", kPlain, 1);
  r.line(styled({{kPlain, "notes of the "}, {kItalic, "field team"}, {kPlain, "." + std::string(1, kBreak)}}, 1));
  r.text(std::string(1, kBreak), kPlain, 1);
  r.text("Yours sincerely," + std::string(1, kBreak), kPlain, 1);
  r.text(std::string(1, kBreak), kPlain, 1);
  r.line(styled({{kBold, "Tomas Berg"}, {kPlain, std::string(1, kBreak)}}, 1));
  return writer::pack(framed(r)).file;
}

Bytes report() {
  Records r;
  // Ruler 1: body text; ruler 2: a table with a left and a decimal stop; ruler 3: an indented
  // quotation with narrower margins.
  r.ruler(RulerRecord::identity({
      RulerEntry::margins(8, 70),
      RulerEntry::margins(8, 70, {RulerPair{'T', 30}, RulerPair{'N', 50}}),
      RulerEntry::margins(16, 60, {RulerPair{'T', 24}}),
  }));
  r.line(styled({{kBold, "Quarterly report"}, {kPlain, std::string(1, kBreak)}}, 1));
  r.line(styled({{kPlain, "Every attribute: "},
                 {kBold, "bold"},
                 {kPlain, ", "},
                 {kItalic, "italic"},
                 {kPlain, ", "},
                 {kUnderline, "underlined"},
                 {kPlain, ", H"},
                 {kSubscript, "2"},
                 {kPlain, "O, E = mc"},
                 {kSuperscript, "2"},
                 {kPlain, ", and "},
                 {kBold | kItalic | kUnderline, "all three at once"},
                 {kPlain, "." + std::string(1, kBreak)}},
                1));
  r.text("Specials: a tab" + std::string(1, kTab) + "between words, a no-break" + std::string(1, kNoBreakSpace) +
             "space, page " + std::string(1, kPageNumber) + ", and a hyphen that joins infor" +
             std::string(1, kSoftHyphen),
         kPlain, 1);
  r.text("mation across two lines." + std::string(1, kBreak), kPlain, 1);
  r.text("Item" + std::string(1, kTab) + "Place" + std::string(1, kTab) + "Amount" + std::string(1, kBreak), kBold, 2);
  r.text("Pens" + std::string(1, kTab) + "Oslo" + std::string(1, kTab) + "12.50" + std::string(1, kBreak), kPlain, 2);
  r.text("Paper" + std::string(1, kTab) + "Bergen" + std::string(1, kTab) + "1040.75" + std::string(1, kBreak), kPlain,
         2);
  r.text(std::string(2, kIndent) + "A quotation set in from both margins, its first line indented two", kPlain, 3);
  r.text(std::string(1, kIndent) + "columns further, the lines after it one column." + std::string(1, kBreak), kPlain,
         3);
  r.pairs("Written in pairs: each character with its attribute byte." + std::string(1, kBreak), kPlain, 1);
  r.text("The end." + std::string(1, kBreak), kPlain, 1);
  return writer::pack(framed(r)).file;
}

// Prose for the long document: numbered paragraphs of varied sentences.
Bytes longDocument() {
  static const char *kSentences[] = {
      "The archive held the minutes of every meeting since the harbour was built.",
      "Each volume was bound in grey cloth and numbered on its spine.",
      "Some pages had been typed twice, once for the board and once for the town.",
      "Where the ink had faded, a later hand had written the figures again.",
      "The clerk kept a ledger of who had borrowed which volume and when.",
  };
  Records r;
  r.ruler(RulerRecord::identity({RulerEntry::margins(6, 72, {RulerPair{'T', 20}})}));
  for (int p = 1; p <= 600; ++p) {
    std::string line = "Paragraph " + std::to_string(p) + ".";
    for (int s = 0; s < 4; ++s) {
      const std::string sentence = kSentences[(p + s) % 5];
      if (line.size() + sentence.size() + 1 > 120) {
        r.line(styled({{p % 7 == 0 ? kItalic : kPlain, line}}, 1));
        line.clear();
      } else if (!line.empty()) {
        line += ' ';
      }
      line += sentence;
    }
    r.line(styled({{kPlain, line + kBreak}}, 1));
  }
  writer::PackOptions options;
  options.seed = 1989;
  return writer::pack(framed(r), options).file;
}

// A document that lost a block: its last listed block lies past the end of the file, so the
// data ends inside a text line. It also has a line before the body start, stray bytes between
// records and a ruler record whose entries claim more than its length.
Bytes damaged() {
  Records r;
  r.text("A line before the body start" + std::string(1, kBreak));
  r.bodyStart();
  RulerRecord ruler = RulerRecord::identity({RulerEntry::margins(10, 65)});
  ruler.entries[0].count = 40;
  ruler.length = 170;
  r.ruler(ruler);
  // The ruler's entry reads on past its record, into this one of a type the reader skips.
  r.record(2, Bytes(100, 0));
  r.text("The first paragraph reads well." + std::string(1, kBreak), kPlain, 1);
  r.raw({0x00, 0x41, 0x42});
  for (int i = 1; i <= 60; ++i) {
    r.pairs("Line " + std::to_string(i) + " of a paragraph that is cut short by a lost block.", kPlain, 1);
  }
  r.end();
  writer::Packed packed = writer::pack(r.bytes());
  const size_t blocks = packed.blocks.size();
  // The last listed block is renumbered past the end of the file, and the file loses it.
  const size_t entry = 6 + 2 * (blocks - 1);
  packed.file[entry] = 0xE7;
  packed.file[entry + 1] = 0x03;
  packed.file.resize(packed.blocks[blocks - 1] * writer::kBlockSize);
  return packed.file;
}

// Every character code 0 to 255 and every character that markup would read as syntax, at line
// starts and inside words.
Bytes everyCode() {
  Records r;
  for (int row = 0; row < 16; ++row) {
    std::string codes = "Row " + std::to_string(row) + ": ";
    for (int c = row * 16; c < row * 16 + 16; ++c) {
      if (c != kBreak && c != kShortensLine) codes += static_cast<char>(c);
    }
    r.text(codes + kBreak);
  }
  const std::string syntax = "*_[]#<>&\"\\{}`!|~+-=.()";
  for (char c : syntax) {
    r.text(std::string(1, c) + " at the start, in" + c + "side a word, and at the end " + c + kBreak);
  }
  r.text("# heading? > quote? - item? 1. item? ``` fence? <b>tag?</b> &amp; {\\rtf}" + std::string(1, kBreak));
  r.text("    four spaces first" + std::string(1, kBreak));
  // Code 208 ends the handling of its line early: the last paragraph shows what is left.
  r.text("Code 208 shortens its line: " + std::string(1, kShortensLine) + "ABCDEFGHIJKL" + kBreak);
  return writer::pack(framed(r)).file;
}

}  // namespace
}  // namespace samna::examples

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples FOLDER\n");
    return 2;
  }
  using namespace samna::examples;
  const std::string folder = argv[1];
  write(folder + "/letter.sam", letter());
  write(folder + "/report.sam", report());
  write(folder + "/long.sam", longDocument());
  write(folder + "/damaged.sam", damaged());
  write(folder + "/every-code.sam", everyCode());
  return 0;
}
