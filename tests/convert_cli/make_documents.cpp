// SPDX-License-Identifier: BSD-2-Clause
// Writes the documents the tool's tests convert into a folder: a good letter, a document cut
// short inside a record, a longer report, one with stray bytes between many of its records,
// one whose index lists the same two blocks again and again, and a text file that is no Samna
// document.
//   convert_cli_documents FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace {

using samna::writer::Bytes;
using samna::writer::Records;

constexpr const char *kParagraphEnd = "\x11";

Bytes letter() {
  Records records;
  records.bodyStart()
      .text("Dear Ms. Marlow,")
      .text(kParagraphEnd)
      .text("the minutes of the board meeting")
      .pairs(std::string("are enclosed.") + kParagraphEnd)
      .text(std::string("Yours,") + kParagraphEnd)
      .end();
  return samna::writer::pack(records.bytes()).file;
}

// Paragraphs enough to fill several blocks.
Records longRecords(int paragraphs) {
  Records records;
  records.bodyStart();
  for (int i = 0; i < paragraphs; ++i) {
    records.text("Paragraph " + std::to_string(i) + " of the quarterly report, in full.");
    records.pairs(std::string("Its second line.") + kParagraphEnd);
  }
  return records;
}

Bytes report() {
  Records records = longRecords(40);
  records.end();
  return samna::writer::pack(records.bytes()).file;
}

// The report's records without their end, cut short inside a line: a damaged document.
Bytes damaged() {
  Records records = longRecords(40);
  Bytes file = samna::writer::pack(records.bytes()).file;
  file.resize(file.size() - 700);
  return file;
}

// Stray bytes before every other line: one damage warning each.
Bytes stray() {
  Records records;
  records.bodyStart();
  for (int i = 0; i < 30; ++i)
    records.raw({0x20, 0x20}).text("A line between stray bytes." + std::string(kParagraphEnd));
  records.end();
  return samna::writer::pack(records.bytes()).file;
}

// A block of records filling its 512 bytes: the records, then one the reader skips.
Bytes filled(Records records) {
  records.record(2, Bytes(samna::writer::kBlockSize - records.size() - 4, 'x'));
  return records.bytes();
}

// 40 IndexPages that list blocks 1 and 2 on all their entries: a stream far longer than the file.
Bytes relisted() {
  samna::writer::Image image;
  image.setBlock(1, filled(std::move(Records().bodyStart().text("Again." + std::string(kParagraphEnd)))));
  image.setBlock(2, filled(std::move(Records().text("And again." + std::string(kParagraphEnd)))));
  image.setBlock(3, Records().end().bytes());
  for (uint32_t page = 0; page < 40; ++page) {
    samna::writer::IndexBlock index{samna::writer::kSignature, static_cast<int16_t>(page < 39 ? 1 : 0), 0, {}};
    for (int e = 0; e < 253; ++e) index.entries.push_back(static_cast<int16_t>(1 + e % 2));
    if (page == 39) index.entries.back() = 3;
    image.setIndex(page, index);
  }
  return image.bytes();
}

bool write(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: convert_cli_documents FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string text = "Just a text file.\nIt is no Samna document.\n";
  const bool ok = write(folder + "/letter.sam", letter()) && write(folder + "/report.sam", report()) &&
                  write(folder + "/damaged.sam", damaged()) && write(folder + "/stray.sam", stray()) &&
                  write(folder + "/relisted.sam", relisted()) &&
                  write(folder + "/notes.txt", Bytes(text.begin(), text.end()));
  return ok ? 0 : 1;
}
