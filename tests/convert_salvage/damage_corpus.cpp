// SPDX-License-Identifier: BSD-2-Clause
#include "damage_corpus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string_view>

#include "render/sink.h"
#include "render/zip_package.h"
#include "samna_writer/records.h"

namespace samna::test::corpus {
namespace {

using writer::Records;
using writer::RulerEntry;
using writer::RulerPair;
using writer::RulerRecord;
using writer::TextLine;

// Makes the documents, damaged copies and foreign files that salvage is measured on. Prose is
// drawn as sentences, wrapped into lines and written as records, which the writer packs into files
// of blocks; damage is then done to the packed bytes. The random choices made here come from
// generators with fixed or given seeds, so a run with the same library repeats them. staleDocument
// lays a final version over its draft, leaving some draft blocks in the file.
constexpr uint8_t kPlain = 0x00;
constexpr uint8_t kBold = 0x40;
constexpr uint8_t kItalic = 0x20;
constexpr uint8_t kUnderline = 0x10;
constexpr char kBreak = '\x11';
constexpr char kTab = '\x1A';
constexpr char kIndent = '\xFA';

// Rulers: 1 body text, 2 a quotation set in from both sides, 3 a table with two stops.
constexpr uint8_t kBody = 1, kQuotation = 2, kTable = 3;

// Words are lower-case ASCII, which sentence relies on for its capital. The list fills all 160
// places; a shorter one would still compile and leave empty words at the end.
constexpr std::array<std::string_view, 160> kWords = {
    "archive",  "harbour",  "minutes", "meeting", "volume",   "ledger",  "clerk",    "board",    "town",
    "figures",  "ink",      "spine",   "cloth",   "pages",    "typed",   "faded",    "borrowed", "winter",
    "summer",   "river",    "bridge",  "market",  "council",  "letter",  "survey",   "maps",     "field",
    "team",     "notes",    "report",  "station", "engine",   "timber",  "stone",    "quarry",   "mill",
    "grain",    "salt",     "fishing", "boats",   "north",    "south",   "east",     "west",     "village",
    "parish",   "church",   "school",  "teacher", "pupils",   "doctor",  "nurse",    "wages",    "rent",
    "tenants",  "landlord", "estate",  "garden",  "orchard",  "apples",  "storm",    "flood",    "drought",
    "harvest",  "cattle",   "sheep",   "wool",    "weaver",   "loom",    "cotton",   "railway",  "tunnel",
    "canal",    "lock",     "barge",   "cargo",   "customs",  "duty",    "ledgers",  "accounts", "was",
    "were",     "had",      "kept",    "wrote",   "signed",   "sealed",  "carried",  "opened",   "closed",
    "the",      "a",        "an",      "of",      "in",       "on",      "by",       "with",     "from",
    "for",      "and",      "but",     "while",   "after",    "before",  "when",     "where",    "because",
    "although", "since",    "old",     "new",     "small",    "large",   "early",    "late",     "quiet",
    "busy",     "narrow",   "broad",   "every",   "each",     "some",    "many",     "few",      "most",
    "several",  "two",      "three",   "seven",   "years",    "months",  "weeks",    "days",     "mornings",
    "evenings", "seasons",  "decades", "hours",   "nights",   "mayor",   "widow",    "miller",   "smith",
    "carter",   "baker",    "sailor",  "pilot",   "keeper",   "warden",  "returned", "departed", "arrived",
    "stayed",   "worked",   "rebuilt", "painted", "measured", "counted", "recorded",
};

std::string sentence(std::mt19937 &rng) {
  std::uniform_int_distribution<size_t> word(0, kWords.size() - 1);
  std::uniform_int_distribution<int> length(6, 15);
  const int n = length(rng);
  std::string s;
  for (int i = 0; i < n; ++i) {
    std::string w(kWords[word(rng)]);
    if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    if (i > 0) s += ' ';
    s += w;
    // No comma follows the first two words or the last two: with six words, only the third and
    // fourth can have one.
    if (i > 1 && i + 2 < n && rng() % 9 == 0) s += ',';
  }
  return s + ".";
}

// Words into lines of at most `width` characters.
std::vector<std::string> wrap(const std::string &text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 counts the joining space: 55 characters and a word of 5 make 61, too many for a width
    // of 60. A word wider than the line is not split but gets a line of its own.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps over one space. After the last word this passes the text's end and stops the loop.
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A text-variant line with one word span set in an attribute now and then.
TextLine styledLine(const std::string &codes, uint8_t format, std::mt19937 &rng) {
  TextLine line;
  line.format = format;
  line.codes.assign(codes.begin(), codes.end());
  // The styled word lies between the first space found from a third of the way in and the space
  // after it.
  const size_t space = codes.find(' ', codes.size() / 3);
  const size_t next = space == std::string::npos ? space : codes.find(' ', space + 1);
  // The draw comes first, so a line uses up this number whether or not it has a suitable word.
  if (rng() % 5 == 0 && next != std::string::npos) {
    static constexpr uint8_t kStyles[] = {kBold, kItalic, kUnderline, kBold | kItalic};
    const uint8_t style = kStyles[rng() % 4];
    // The three lengths must add up to the line: with 30 codes and spaces at 12 and 18 they are
    // 13, 5 and 12. Each must fit in a byte, which holds because lines have at most 104 characters
    // plus two indents and a break.
    line.runs = {{kPlain, static_cast<uint8_t>(space + 1)},
                 {style, static_cast<uint8_t>(next - space - 1)},
                 {kPlain, static_cast<uint8_t>(codes.size() - next)}};
  } else {
    line.runs = {{kPlain, static_cast<uint8_t>(codes.size())}};
  }
  return line;
}

// Paragraph `index` of a document, in version `version`: every paragraph from a generator of its
// own, so that a draft and its final version share the paragraphs they have in common.
void writeParagraph(Records &r, uint32_t seed, uint32_t index, uint32_t version) {
  // Unsigned arithmetic wraps without harm here. No generator state passes between paragraphs, so
  // changing one paragraph's version leaves the text of the others as it was.
  std::mt19937 rng(seed * 1000003U + index * 7919U + version * 104729U);
  // Takes paragraphs 5, 18, 31 and so on. This comes before the choice of quotation, so 31, which
  // meets both conditions, is a table row.
  if (index % 13 == 5) {
    // A table row: three cells at the table ruler's stops.
    std::uniform_int_distribution<size_t> word(0, kWords.size() - 1);
    // The amount runs from 100.10 to 9099.99; adding 10 to the cents keeps them at two digits
    // without padding.
    const std::string row = std::string(kWords[word(rng)]) + kTab + std::string(kWords[word(rng)]) + kTab +
                            std::to_string(rng() % 9000 + 100) + "." + std::to_string(rng() % 90 + 10);
    r.text(row + kBreak, index % 2 == 0 ? kBold : kPlain, kTable);
    return;
  }
  const uint8_t format = index % 9 == 4 ? kQuotation : kBody;
  std::string text;
  // Two to six sentences, so wrap returns at least one line and front and back below are valid.
  const int sentences = 2 + static_cast<int>(rng() % 5);
  for (int s = 0; s < sentences; ++s) text += (s == 0 ? "" : " ") + sentence(rng);
  const size_t width = 60 + rng() % 45;
  std::vector<std::string> lines = wrap(text, width);
  // Indents are added after wrapping and don't count towards the width. Paragraph 3 gets two,
  // paragraph 6 gets one.
  if (format == kBody && index % 3 == 0) lines.front() = std::string(1 + index % 2, kIndent) + lines.front();
  // Only the last line carries the break, which makes the lines one paragraph.
  lines.back() += kBreak;
  for (const std::string &l : lines) {
    // Paragraphs 8, 25, 42 and so on are written by pairs, with one attribute for the whole
    // paragraph; the others use line records with run lists.
    if (index % 17 == 8) {
      r.pairs(l, index % 2 == 0 ? kItalic : kPlain, format);
    } else {
      r.line(styledLine(l, format, rng));
    }
  }
}

Records documentRecords(uint32_t seed, uint32_t paragraphs, const std::vector<uint32_t> &versions) {
  Records r;
  r.bodyStart();
  // The order must match the numbers of kBody, kQuotation and kTable, by which the text records
  // name their ruler.
  r.ruler(RulerRecord::identity({
      RulerEntry::margins(8, 70),
      RulerEntry::margins(16, 60),
      RulerEntry::margins(8, 70, {RulerPair{'T', 30}, RulerPair{'N', 55}}),
  }));
  // Paragraphs past the end of versions count as version 0, so an empty list gives the draft text
  // throughout.
  for (uint32_t p = 0; p < paragraphs; ++p) writeParagraph(r, seed, p, p < versions.size() ? versions[p] : 0);
  r.end();
  return r;
}

Bytes randomBytes(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t &b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// The length is rounded down to a byte, not to a block, so the cut may fall inside one. The share
// must not exceed 1.
Bytes cutTo(const Bytes &file, double share) {
  return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(file.size()) * share));
}

// Works on its own copy, so the packed document stays intact for the next case. The fill repeats
// when shorter than the range and must not be empty.
Bytes withBlocks(Bytes file, uint32_t first, uint32_t count, const Bytes &fill) {
  for (uint32_t b = first; b < first + count; ++b) {
    const size_t at = size_t{b} * writer::kBlockSize;
    // Stops at the first block that doesn't lie wholly in the file, so the size never changes.
    if (at + writer::kBlockSize > file.size()) break;
    for (size_t i = 0; i < writer::kBlockSize; ++i)
      file[at + i] = fill[((b - first) * writer::kBlockSize + i) % fill.size()];
  }
  return file;
}

// Rounds because a product such as 0.29 * 100 can come out just below the whole number and would
// be cut to 28.
std::string percent(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

Bytes zipArchive() {
  std::mt19937 rng(77);
  std::string notes, xml;
  for (int i = 0; i < 2500; ++i) notes += sentence(rng) + (i % 5 == 4 ? "\n\n" : " ");
  for (int i = 0; i < 1500; ++i) xml += "<entry id=\"" + std::to_string(i) + "\">" + sentence(rng) + "</entry>\n";
  const Bytes random = randomBytes(78, 150000);
  // A view into random's bytes, not a copy, so random must outlive its use.
  const std::string_view data(reinterpret_cast<const char *>(random.data()), random.size());
  convert::ZipPackage zip;
  zip.add("notes.txt", {convert::PartPiece{notes}}, convert::ZipPackage::Method::kDeflated);
  zip.add("catalogue.xml", {convert::PartPiece{xml}}, convert::ZipPackage::Method::kDeflated);
  // Stored as it is: random bytes wouldn't shrink, and the archive thus holds both compressed and
  // raw stretches.
  zip.add("scan.bin", {convert::PartPiece{data}}, convert::ZipPackage::Method::kStored);
  std::string out;
  std::string error;
  {
    convert::Sink sink(appendTo, &out);
    // Throws so that a failed write can't pass as a foreign file with nothing in it.
    if (!zip.write({}, sink, nullptr, error)) throw std::runtime_error("zip: " + error);
    sink.flush();
  }
  return Bytes(out.begin(), out.end());
}

// Text objects between binary streams, as a PDF holds them.
Bytes pdfLike() {
  std::mt19937 rng(91);
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // Every third object holds 6000 random bytes, seeded by its number; the two between hold a
  // readable sentence each. The size is tested before each object, so the last may run past
  // 300000.
  for (int obj = 1; out.size() < 300000; ++obj) {
    if (obj % 3 == 0) {
      const Bytes stream = randomBytes(static_cast<uint32_t>(obj), 6000);
      out += std::to_string(obj) + " 0 obj\n<< /Length 6000 /Filter /FlateDecode >>\nstream\n";
      out.append(stream.begin(), stream.end());
      out += "\nendstream\nendobj\n";
    } else {
      out += std::to_string(obj) + " 0 obj\n<< /Type /Page >>\nstream\nBT /F1 11 Tf 72 720 Td (" + sentence(rng) +
             ") Tj ET\nendstream\nendobj\n";
    }
  }
  out += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
  return Bytes(out.begin(), out.end());
}

}  // namespace

writer::Packed proseDocument(const ProseOptions &options) {
  writer::PackOptions pack;
  pack.seed = options.seed;
  pack.emptyEvery = options.emptyEvery;
  // Holds back a share of each page's entries, a ninth when emptyEvery is 8. With 0 the packer's
  // default stays.
  if (options.emptyEvery != 0)
    pack.perPage = writer::kEntriesPerPage - writer::kEntriesPerPage / (options.emptyEvery + 1);
  return writer::pack(documentRecords(options.seed, options.paragraphs, {}).bytes(), pack);
}

std::vector<Case> damaged(const std::string &name, const writer::Packed &document) {
  std::vector<Case> cases;
  const uint32_t first = document.blocks.front();
  for (const double share : {0.3, 0.5, 0.7, 0.9}) {
    Bytes cut = cutTo(document.file, share);
    // The rulers stand at the start of the stream, so they survive if its first block does. That
    // block must lie wholly before the cut: block 4 needs a file of at least 5 blocks.
    const bool ruler = (size_t{first} + 1) * writer::kBlockSize <= cut.size();
    cases.push_back({name + " cut at " + percent(share), Damage::kCut, std::move(cut), ruler});
  }
  const auto blocks = static_cast<uint32_t>(document.file.size() / writer::kBlockSize);
  // Integer division rounds down: of 200 blocks, 144 to 151 are overwritten. The rulers survive if
  // the stream's first block lies outside that range.
  const uint32_t at = blocks * 72 / 100;
  cases.push_back({name + " 8 blocks overwritten at 72%", Damage::kOverwrite,
                   withBlocks(document.file, at, 8, randomBytes(at, 8 * writer::kBlockSize)),
                   first < at || first >= at + 8});
  cases.push_back({name + " IndexBlock 0 zeroed", Damage::kFirstIndex,
                   withBlocks(document.file, 0, 1, Bytes(writer::kBlockSize, 0))});
  // This block is the second page's index. A one-page document would come back unchanged, so
  // callers need more than one page.
  cases.push_back({name + " IndexBlock 1 zeroed", Damage::kLaterIndex,
                   withBlocks(document.file, writer::kBlocksPerPage, 1, Bytes(writer::kBlockSize, 0))});
  return cases;
}

StaleDocument staleDocument(uint32_t seed) {
  constexpr uint32_t kFinal = 420, kDraft = 560;
  // The final version rewrote every fifth paragraph and dropped the draft's last ones.
  std::vector<uint32_t> versions(kFinal, 0);
  // Paragraphs 2, 7, up to 417 are rewritten, 84 in all; with the 140 dropped ones, 224 exist only
  // in the draft.
  for (uint32_t p = 2; p < kFinal; p += 5) versions[p] = 1;
  const writer::Packed draft = writer::pack(documentRecords(seed, kDraft, {}).bytes(), {.seed = seed + 1});
  const writer::Packed final = writer::pack(documentRecords(seed, kFinal, versions).bytes(), {});

  // The final version's blocks go to places the draft used, chosen at random.
  std::vector<uint32_t> places;
  for (uint32_t b : draft.blocks) places.push_back(b);
  std::shuffle(places.begin(), places.end(), std::mt19937(seed + 2));
  // The draft must have at least as many blocks as the final version; otherwise resize would add
  // places of 0, which is an index block.
  places.resize(final.blocks.size());
  writer::Image image;
  // Lays down the whole draft first. The index and data blocks set afterwards replace parts of it,
  // and what they don't reach stays as leftovers.
  for (size_t b = 0; b * writer::kBlockSize < draft.file.size(); ++b) {
    const auto from = draft.file.begin() + static_cast<std::ptrdiff_t>(b * writer::kBlockSize);
    image.setBlock(static_cast<uint32_t>(b), Bytes(from, from + writer::kBlockSize));
  }
  // Division rounded up: one place more than a page's entries needs a second page.
  const uint32_t pages = (static_cast<uint32_t>(places.size()) + writer::kEntriesPerPage - 1) / writer::kEntriesPerPage;
  for (uint32_t p = 0; p < pages; ++p) {
    writer::IndexBlock index;
    index.signature = p == 0 ? writer::kSignature : 0;
    // Set on each page but the last, which ends the chain; only page 0 bears the signature.
    index.continuation = p + 1 < pages ? 1 : 0;
    for (uint32_t i = p * writer::kEntriesPerPage;
         i < std::min<size_t>(places.size(), (p + 1) * writer::kEntriesPerPage); ++i) {
      // Entry i says where block i of the final stream lies, so its order must match the copying
      // loop below. Places must fit in 16 signed bits.
      index.entries.push_back(static_cast<int16_t>(places[i]));
    }
    image.setIndex(p, index);
  }
  for (size_t i = 0; i < places.size(); ++i) {
    const auto from = final.file.begin() + static_cast<std::ptrdiff_t>(size_t{final.blocks[i]} * writer::kBlockSize);
    image.setBlock(places[i], Bytes(from, from + writer::kBlockSize));
  }

  Records only;
  only.bodyStart();
  for (uint32_t p = 0; p < kDraft; ++p) {
    // The bound is tested first because versions has only kFinal elements. Version 0 brings back
    // the draft's wording, here without the ruler record.
    if (p >= kFinal || versions[p] != 0) writeParagraph(only, seed, p, 0);
  }
  only.end();
  return {final.file, image.bytes(), writer::pack(only.bytes()).file};
}

std::vector<Case> foreignFiles() {
  // kCut merely fills the field here; these files are whole.
  return {{"a zip archive", Damage::kCut, zipArchive()},
          {"a PDF-like file", Damage::kCut, pdfLike()},
          {"random bytes", Damage::kCut, randomBytes(2024, 300000)}};
}

}  // namespace samna::test::corpus
