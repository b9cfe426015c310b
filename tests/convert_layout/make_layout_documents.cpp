// SPDX-License-Identifier: BSD-2-Clause
// Writes the documents the layout is checked on into a folder: prose that fills lines exactly
// and breaks at spaces, hyphens and inside overlong words; tab stops of both kinds, before and
// past the last stop and past the right margin; rulers with indents and narrow margins; soft
// hyphens and no-break spaces at line ends; every attribute for the terminal; and control codes.
//   convert_layout_documents FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace {

using samna::writer::Bytes;
using samna::writer::Records;
using samna::writer::RulerEntry;
using samna::writer::RulerPair;
using samna::writer::RulerRecord;
using samna::writer::TextLine;

// Character codes with a meaning of their own, and attribute bytes.
constexpr char kBreak = '\x11';
constexpr char kTab = '\x1A';
constexpr char kNoBreakSpace = '\xF9';
constexpr char kSoftHyphen = '\xC4';
constexpr char kIndent = '\xFA';
constexpr uint8_t kPlain = 0x00;
constexpr uint8_t kBold = 0x40;
constexpr uint8_t kItalic = 0x20;
constexpr uint8_t kUnderline = 0x10;
constexpr uint8_t kSubscript = 0x08;
constexpr uint8_t kSuperscript = 0x04;
// Ruler codes of a tab stop: a left stop and a decimal stop.
constexpr uint8_t kLeftStop = 'T';
constexpr uint8_t kDecimalStop = 'N';

// The longest text line the documents write; a paragraph goes on over several.
constexpr size_t kLineLength = 120;

// A paragraph in text lines of one attribute, split at spaces: the reader joins lines with a
// space. `format` selects the ruler.
void paragraph(Records &r, const std::string &text, uint8_t format = 0, uint8_t attr = kPlain) {
  size_t at = 0;
  while (text.size() - at > kLineLength) {
    size_t cut = text.rfind(' ', at + kLineLength);
    if (cut == std::string::npos || cut <= at) cut = at + kLineLength;
    r.text(text.substr(at, cut - at), attr, format);
    at = text[cut] == ' ' ? cut + 1 : cut;
  }
  r.text(text.substr(at) + kBreak, attr, format);
}

// A text line in attribute runs, ending the paragraph.
struct Piece {
  uint8_t attr;
  std::string text;
};
void styled(Records &r, std::vector<Piece> pieces, uint8_t format = 0) {
  TextLine line;
  line.format = format;
  pieces.back().text += kBreak;
  for (const Piece &p : pieces) {
    line.codes.insert(line.codes.end(), p.text.begin(), p.text.end());
    line.runs.push_back({p.attr, static_cast<uint8_t>(p.text.size())});
  }
  r.line(line);
}

std::string repeated(const std::string &word, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i > 0 ? " " : "") + word;
  return out;
}

Bytes framed(const Records &body) {
  Records all;
  all.bodyStart();
  all.raw(body.bytes());
  all.end();
  return samna::writer::pack(all.bytes()).file;
}

// Prose on the full line of 75 columns.
Bytes prose() {
  Records r;
  paragraph(r,
            "The harbour board met on the first Monday of every month, in the long room above the "
            "customs house, and its minutes were kept by a clerk who wrote them out twice: once "
            "for the board and once for the town, which paid for the paper.");
  // Seven words of nine letters and one of five fill the line to its last column.
  paragraph(r, repeated("abcdefghi", 7) + " abcde next line " + repeated("abcdefghi", 7) + " abcdef wraps");
  paragraph(r, "Spaces at a break" + std::string(57, ' ') + "vanish, spaces     inside stay.");
  paragraph(r, "   Three spaces begin this paragraph and stay where they are.");
  paragraph(r, "A word longer than the line: " + std::string(100, 'x') + " and on.");
  paragraph(r,
            "Compounds break after their hyphen: the long-standing, well-known, twenty-first "
            "century, north-north-west arrangement of 1989-1990 stood on and/or off.");
  paragraph(r, "");
  paragraph(r, repeated("word", 14) + " twenty-first");
  // Sixty-seven columns, then a word that breaks inside, or does not.
  const std::string lead = repeated("abcdefghi", 6) + " abcdefg ";
  for (const char *word : {"abcd?efghijk", "abcd!efghijk", "abcd|efghijk", "abc 12-34567", "abc -defghijk",
                           "abcd/efghijk", "abcd.efghijk", "abcd(efghijk", "abcd:efghijk"}) {
    paragraph(r, lead + word);
  }
  return framed(r);
}

// Tab stops: left and decimal stops in a ruler, tabs past the last stop, a stop past the right
// margin, and tabs on a wrapped paragraph.
Bytes tabs() {
  Records r;
  r.ruler(RulerRecord::identity({
      RulerEntry::margins(5, 70, {RulerPair{kLeftStop, 12}, RulerPair{kLeftStop, 30}, RulerPair{kDecimalStop, 50}}),
      RulerEntry::margins(0, 40, {RulerPair{kLeftStop, 30}, RulerPair{kLeftStop, 60}}),
      RulerEntry::margins(10, 75),
      RulerEntry::margins(0, 40, {RulerPair{kLeftStop, 45}}),
      RulerEntry::margins(5, 70, {RulerPair{kLeftStop, 20}, RulerPair{kDecimalStop, 40}}),
  }));
  const std::string t(1, kTab);
  paragraph(r, "Item" + t + "Place" + t + "Amount", 1);
  paragraph(r, "Pens" + t + "Oslo" + t + "12.50", 1);
  paragraph(r, "Paper" + t + "Bergen" + t + "1040.755", 1);
  paragraph(r, "Ink" + t + "Trondheim" + t + ".5", 1);
  paragraph(r, "Glue" + t + "Tromso" + t + "42", 1);
  paragraph(r, "A label longer than its stop" + t + "then" + t + "7.25", 1);
  paragraph(r, "Past the last" + t + "stop" + t + "goes" + t + "on" + t + "to" + t + "the" + t + "next", 1);
  paragraph(
      r,
      t + "A tab first, then words enough to wrap the paragraph onto a second line where" + t + "a tab stands again.",
      1);
  paragraph(r, "Narrow" + t + "right", 2);
  paragraph(r, "Beyond the margin is a stop" + t + "x", 2);
  paragraph(r, "A label longer than thirty columns" + t + "x", 2);
  paragraph(r, "A label that is thirty-eight long ok" + t + "x", 2);
  paragraph(r, "Short" + t + "Longwordthatdoesnotfit12", 2);
  paragraph(r, "abc" + t + "x", 4);
  paragraph(r, "ab" + t + t + "1234567890123456789012345678.5", 5);
  paragraph(r, "ab" + t + "cd" + t + "123.5" + t + "x", 5);
  paragraph(r, "ab" + t + t + "12345.5 and", 5);
  paragraph(r, "No stops:" + t + "a" + t + "bb" + t + "ccc" + t + "dddd" + t + "eeeee", 3);
  return framed(r);
}

// Rulers with margins and first-line indents, narrow and wide.
Bytes indents() {
  Records r;
  r.ruler(RulerRecord::identity({
      RulerEntry::margins(10, 65),
      RulerEntry::margins(20, 40),
      RulerEntry::margins(16, 60, {RulerPair{kLeftStop, 24}}),
  }));
  paragraph(r,
            "A letter set between the tenth and the sixty-fifth column, long enough to wrap over "
            "three lines of its ruler, so that every line starts at the margin.",
            1);
  paragraph(r,
            "A narrow column of twenty characters, with words that must wrap very often indeed "
            "here.",
            2);
  paragraph(r,
            std::string(2, kIndent) +
                "A quotation set in from both margins, its first line "
                "indented two columns further than the lines after it, which stand at the margin.",
            3);
  r.text(std::string(3, kIndent) + "Three indents on the first line of this paragraph,", kPlain, 3);
  r.text(std::string(1, kIndent) + "one on its second, so the rest hang one column in from the margin." +
             std::string(1, kBreak),
         kPlain, 3);
  r.text(std::string(1, kIndent) + "One indent on the first line of this paragraph,", kPlain, 3);
  r.text(std::string(3, kIndent) +
             "three on its second, so that its first line hangs out to the left of "
             "the lines after it." +
             std::string(1, kBreak),
         kPlain, 3);
  return framed(r);
}

// Soft hyphens where a line breaks and where it does not, no-break spaces at a line end, the
// page number.
Bytes specials() {
  Records r;
  const std::string shy(1, kSoftHyphen), nbsp(1, kNoBreakSpace);
  paragraph(r, "The documents of the harbour board were re" + shy + "catalogued by an assistant whose in" + shy + "de" +
                   shy + "fat" + shy + "i" + shy + "ga" + shy + "ble patience was well known.");
  paragraph(r, "Every line of this paragraph stays whole: soft" + shy + "hyphens vanish where no line breaks.");
  paragraph(r, "Dates and names are held together by no-break spaces: 14" + nbsp + "March" + nbsp +
                   "1989, "
                   "Captain" +
                   nbsp + "Berg, and 1" + nbsp + "040" + nbsp + "750" + nbsp + "kroner.");
  paragraph(r, "Page # of the minutes, as the printer numbered it.");
  const std::string lead = repeated("abcdefghi", 6) + " abcde";  // 65 columns
  const std::string word = "in" + shy + "de" + shy + "fat" + shy + "i" + shy + "ga" + shy + "ble";
  paragraph(r, lead + " " + word + " end");
  paragraph(r, lead + "x " + word + " end");
  paragraph(r, lead + " 14" + nbsp + "March" + nbsp + "1989 end");
  return framed(r);
}

// Every attribute, alone and together, on a line that wraps.
Bytes attributes() {
  Records r;
  styled(r, {{kPlain, "Plain, "},
             {kBold, "bold"},
             {kPlain, ", "},
             {kItalic, "italic"},
             {kPlain, ", "},
             {kUnderline, "underlined words"},
             {kPlain, ", H"},
             {kSubscript, "2"},
             {kPlain, "O, mc"},
             {kSuperscript, "2"},
             {kPlain, ", and "},
             {kBold | kItalic | kUnderline, "all three at once across a break"},
             {kPlain, "."}});
  return framed(r);
}

// Control codes among the text: none of them may reach a terminal.
Bytes controls() {
  Records r;
  std::string codes = "Controls:";
  for (int c = 0; c < 32; ++c) {
    if (c != kBreak && c != kTab && c != 0x0D) codes += static_cast<char>(c);
  }
  codes += "\x7F";
  codes +=
      "\x1B[31mred?\x1B[0m \x9B"
      "2J end";
  paragraph(r, codes);
  return framed(r);
}

bool write(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: convert_layout_documents FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char *name;
    Bytes bytes;
  } documents[] = {
      {"prose", prose()},           {"tabs", tabs()},         {"indents", indents()}, {"specials", specials()},
      {"attributes", attributes()}, {"controls", controls()},
  };
  for (const auto &d : documents) {
    if (!write(folder + "/" + d.name + ".sam", d.bytes)) {
      std::fprintf(stderr, "%s/%s.sam: cannot write\n", folder.c_str(), d.name);
      return 1;
    }
  }
  return 0;
}
