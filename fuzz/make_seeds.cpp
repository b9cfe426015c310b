// SPDX-License-Identifier: BSD-2-Clause
// Writes the seed corpus of each fuzz target with the document writer:
//   make_seeds OUTDIR [TARGET...]
// fills OUTDIR/TARGET for the targets named (all of them when none is). The documents cover every
// record type, both line variants, every character code, rulers whole and damaged, several
// IndexPages, shuffled and descending chains, empty entries, and files cut short.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace {

namespace fs = std::filesystem;
using namespace samna::writer;
using namespace std::literals;

struct Document {
  std::string name;
  Records records;
  PackOptions pack;
  bool big = false;  // several IndexPages: too large for the smaller targets
};

void putWord(Bytes &out, uint16_t word) {
  out.push_back(static_cast<uint8_t>(word));
  out.push_back(static_cast<uint8_t>(word >> 8));
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A ruler with margins and every kind of stop, and the damaged entries a reader must survive.
RulerRecord mixedRuler() {
  std::vector<RulerPair> many;
  for (uint8_t i = 0; i < 31; ++i) many.push_back({'T', static_cast<uint8_t>(4 * i)});
  RulerEntry twoLefts{{{'L', 3}, {'L', 9}, {'R', 70}, {'T', 12}}, std::nullopt};
  RulerEntry shortCount{{}, int16_t{3}};
  RulerEntry lastColumn = RulerEntry::margins(0, 255, {{'N', 255}, {0xFF, 1}});
  RulerRecord ruler = RulerRecord::identity({
      RulerEntry::margins(10, 65, {{'T', 20}, {'N', 40}}),
      RulerEntry::unchanged(),
      twoLefts,
      shortCount,
      RulerEntry{many, std::nullopt},
      lastColumn,
  });
  ruler.formatMap[10] = 70;  // a ruler number past the 60
  ruler.formatMap[11] = 2;
  return ruler;
}

std::vector<Document> documents() {
  std::vector<Document> docs;
  auto add = [&docs](std::string name, std::function<void(Records &)> build, PackOptions pack = {}, bool big = false) {
    Document d{std::move(name), {}, pack, big};
    build(d.records);
    docs.push_back(std::move(d));
  };

  add("hello", [](Records &r) { r.bodyStart().text("Hello\x11").end(); });

  add("pairs-codes", [](Records &r) {
    r.bodyStart();
    r.pairs(
        "\xFA\xFA"
        "First line of a paragraph ends in a letter");
    r.pairs(
        "\xAF"
        "and its last line ends it\x11");
    r.pairs("\x00\x01\x1A\x1B\x23\x5E\x9F\xC4\xD0\xD1\xF9 x\x11"sv, 0);
    r.pairs("ignored characters", 0x01);
    r.pairs("# \x9F\xAF after specials\x11");
    r.line(PairsLine{0,
                     {{'B', 0x40},
                      {'o', 0x48},
                      {'l', 0x7C},
                      {'d', 0},
                      {'x', 0x80},
                      {'y', 0x02},
                      {'z', 0x20},
                      {' ', 0x10},
                      {'q', 0},
                      {17, 0}},
                     true,
                     std::nullopt});
    r.pairs("ends in a space ");
    r.pairs("ends in 208\xD0");
    r.pairs("\xC4 no join");
    r.pairs("last\x11");
    r.end();
  });

  add("text-runs", [](Records &r) {
    r.bodyStart();
    r.line(TextLine{0, bytesOf("Bold then plain\x11"), {{0x40, 4}, {0, 12}}, {}, 1, std::nullopt, std::nullopt});
    r.line(TextLine{0,
                    bytesOf("first run empty"),
                    {{0x20, 0}, {0x10, 5}, {0x08, 5}, {0x04, 5}},
                    {},
                    1,
                    std::nullopt,
                    std::nullopt});
    r.line(TextLine{0, bytesOf("a run of 0 mid-line\x11"), {{0, 3}, {0x40, 0}}, {}, 7, std::nullopt, std::nullopt});
    r.line(TextLine{0, {}, {{0x7C, 0}}, {}, 1, std::nullopt, std::nullopt});  // T = 0
    std::string wide(250, 'w');
    wide += '\x11';
    r.text(wide, 0x04);
    r.line(TextLine{0, bytesOf("tail bytes\x11"), {{0, 11}}, {1, 2, 3, 0xF5}, 1, std::nullopt, std::nullopt});
    r.end();
  });

  add("rulers", [](Records &r) {
    r.ruler(mixedRuler()).bodyStart();
    for (uint8_t f : {1, 2, 3, 4, 5, 6, 0, 1, 11, 12, 61, 255}) {
      r.pairs("line under a ruler\x11", 0, f);
      r.text("text line under a ruler\x11", 0, f);
    }
    r.ruler(RulerRecord::identity({RulerEntry::margins(20, 40)}));
    r.text("margins change again\x11", 0, 1);
    r.end();
  });

  add("ruler-lengths", [](Records &r) {
    RulerRecord none = RulerRecord::identity({});
    none.tail = Bytes(4, 0);  // L = 160: no entry
    RulerRecord zero = RulerRecord::identity({RulerEntry::unchanged()});
    zero.tail = Bytes(3, 0);  // L = 161, one entry of count 0
    RulerRecord over = RulerRecord::identity({RulerEntry::margins(5, 50)});
    over.length = 150;  // less than the map and the skipped bytes
    RulerRecord negative = RulerRecord::identity({RulerEntry{{{'L', 1}}, int16_t{-3}}, RulerEntry::margins(2, 60)});
    RulerRecord huge = RulerRecord::identity({RulerEntry{{{'T', 8}}, int16_t{0x7FF0}}});
    r.ruler(none).ruler(zero).ruler(over).bodyStart().text("after rulers\x11", 0, 1);
    r.ruler(negative).text("negative count\x11", 0, 2);
    r.ruler(huge).text("huge count\x11", 0, 1).end();
  });

  add("records", [](Records &r) {
    r.text("before the body\x11").pairs("also before\x11");
    r.raw({0x00, 0x17, 0xF4, 0xF6});
    r.record(2, {0xF5, 0x01, 0xF5, 0xFF});
    r.record(0x10, {});
    r.bodyStart({1, 2, 3});
    r.raw({0x20, 0x20});
    r.text("in the body\x11");
    r.record(0xFE, 0, {});
    r.record(7, 0x8001, {});  // a long skip to the end of the file
    r.end();
  });

  add("damaged-line-length", [](Records &r) {
    r.bodyStart();
    r.line(PairsLine{0, {{'a', 0}, {17, 0}}, false, uint16_t{0x8000}});
    r.line(TextLine{0, bytesOf("stated longer"), {{0, 13}}, {}, 1, int16_t{400}, std::nullopt});
    r.line(TextLine{0, bytesOf("negative"), {{0, 8}}, {}, 1, int16_t{-5}, std::nullopt});
    r.line(TextLine{0, bytesOf("short record\x11"), {{0, 13}}, {}, 1, std::nullopt, uint16_t{3}});
    r.text("still read\x11").end();
  });

  add("cut-short", [](Records &r) {
    r.bodyStart().text("complete\x11");
    r.raw({0xF5, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // a header that stops
  });

  add("long-lines", [](Records &r) {
    r.bodyStart();
    std::string codes;
    for (int i = 0; i < 300; ++i) codes += static_cast<char>('a' + i % 26);
    r.pairs(codes + "\x11");
    std::string longer;
    for (int i = 0; i < 1500; ++i) longer += i % 97 == 0 ? '\x11' : static_cast<char>('A' + i % 26);
    r.text(longer, 0x20);
    r.pairs(
        "\xD0"
        "abcdefghijkl");
    r.pairs(
        "\xD0\xD0"
        "abc\xD0"
        "defghijklmn\x11");
    r.end();
  });

  auto paragraphs = [](Records &r, int count) {
    r.ruler(RulerRecord::identity({RulerEntry::margins(4, 70, {{'T', 8}}), RulerEntry::margins(8, 60)}));
    r.bodyStart();
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      if (i % 3 == 0) {
        r.pairs(
            "\xFA"
            "Paragraph " +
                n + " in pairs, first line",
            static_cast<uint8_t>(i % 2 ? 0x40 : 0));
        r.pairs("and its end\x11", 0, static_cast<uint8_t>(1 + i % 2));
      } else {
        r.text("Paragraph " + n + " as text, one line of it\x11", static_cast<uint8_t>(i % 4 ? 0 : 0x10),
               static_cast<uint8_t>(1 + i % 2));
      }
    }
    r.end();
  };

  add(
      "chain-shuffled", [&](Records &r) { paragraphs(r, 60); }, PackOptions{kEntriesPerPage, 7, 2, 0, false});
  add(
      "chain-descending", [&](Records &r) { paragraphs(r, 60); }, PackOptions{kEntriesPerPage, 0, 0, 0, true});
  add(
      "pages-three", [&](Records &r) { paragraphs(r, 90); }, PackOptions{2, 0, 0, 0, false}, true);
  add(
      "pages-trailing-empty", [&](Records &r) { paragraphs(r, 50); }, PackOptions{3, 5, 0, 1, false}, true);
  return docs;
}

// A file whose IndexPage 0 lists no block: the stream starts at byte 512.
Bytes emptyIndexFile() {
  Records r;
  r.bodyStart().text("after an empty index\x11").end();
  Image image;
  IndexBlock index;
  index.entries = {0, -1, 0};
  image.setIndex(0, index);
  image.setBlock(1, r.bytes());
  return image.bytes();
}

// A file without the signature, whose entries repeat a block and name one past the end.
Bytes oddIndexFile() {
  Records r;
  r.bodyStart().pairs("repeated block\x11").end();
  Image image;
  IndexBlock index;
  index.signature = 0;
  index.continuation = 1;  // the next IndexPage lies past the end of the file
  index.entries = {1, 1, 3000};
  image.setIndex(0, index);
  image.setBlock(1, r.bytes());
  return image.bytes();
}

class Writer {
 public:
  explicit Writer(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }
  void put(const std::string &name, const Bytes &bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++count_;
  }
  int count() const { return count_; }

 private:
  fs::path dir_;
  int count_ = 0;
};

// Host scripts of fuzz_document: read (0), record slot s (2 | s << 3), restore it (3 | s << 3),
// restore a tampered copy (4 | s << 3 | field << 5, then the XOR value), read the rest in one
// call (5), record and restore at once (6), read k + 1 steps (7 | k << 3).
const std::map<std::string, Bytes> &scripts() {
  static const std::map<std::string, Bytes> s = {
      {"steps", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"record-restore", {0x02, 0x17, 0x03, 0x00, 0x0A, 0x05, 0x0B, 0x00}},
      {"tampered", {0x00, 0x02, 0x00, 0x04 | 2 << 5, 0x7F, 0x0C | 4 << 5, 0x01, 0x06}},
      {"far-restore", {0x7F | 0x80, 0x02, 0xFF, 0x1A, 0x03, 0x07 | 10 << 3, 0x1B, 0x00}},
  };
  return s;
}

void documentSeeds(Writer &w) {
  for (const Document &d : documents()) {
    const Bytes file = pack(d.records.bytes(), d.pack).file;
    for (const auto &[name, script] : scripts()) {
      if (d.big && name == "tampered") continue;
      w.put(d.name + "-" + name, concat({script, file}));
    }
  }
  w.put("empty-index-steps", concat({scripts().at("record-restore"), emptyIndexFile()}));
  w.put("odd-index-steps", concat({scripts().at("tampered"), oddIndexFile()}));
  w.put("empty", {});
}

// fuzz_char_buffer: file length, file, then operations: take bytes (0 | n << 3), seek
// (2, how, offset word), refill (3), host mood (4, mood, count...), logical bytes (5 | n << 3),
// long runs (6 | n << 3), more logical bytes (7 | n << 3).
void charBufferSeeds(Writer &w) {
  auto seed = [&w](const std::string &name, const Bytes &file, const Bytes &ops) {
    Bytes out;
    putWord(out, static_cast<uint16_t>(file.size()));
    w.put(name, concat({out, file, ops}));
  };
  const std::vector<Document> docs = documents();
  auto named = [&docs](const std::string &name) -> const Records & {
    for (const Document &d : docs) {
      if (d.name == name) return d.records;
    }
    throw std::invalid_argument(name);
  };
  const Bytes small = pack(named("hello").bytes()).file;
  const Bytes shuffled = pack(named("long-lines").bytes(), PackOptions{kEntriesPerPage, 3, 1, 0, false}).file;

  seed("gets-and-seeks", small,
       {0,    0xF8, 0xF8, 0x02, 0x00, 0x10, 0x00, 0x02, 0x01, 0xF0, 0xFF, 0x02, 0x02, 0xFC, 0xFF,
        0x03, 0x00, 0x02, 0x03, 0x00, 0x02, 0x02, 0x04, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x00});
  for (uint8_t mood = 0; mood < 6; ++mood) {
    for (uint8_t flags : {0x00, 0x08, 0x10, 0x18 | 0x40}) {
      Bytes ops = {0, 0x06, 0x04, static_cast<uint8_t>(mood | flags), 7};
      if ((flags & 0x40) != 0) ops.push_back(3);
      for (uint8_t op :
           {0x06, 0x02, 0x00, 0x00, 0x04, 0x02, 0x01, 0x00, 0x01, 0xF8, 0x02, 0x02, 0x00, 0x00, 0x03, 0x06, 0x00})
        ops.push_back(op);
      seed("mood-" + std::to_string(mood) + "-" + std::to_string(flags), shuffled, ops);
    }
  }
  seed("past-the-floor", Bytes(100, 0x41), {0, 0x06 | 16 << 3, 0x02, 0x01, 0xFF, 0xFF, 0x00});
  seed("logical", shuffled,
       {1, 0x07 | 31 << 3, 0x07 | 31 << 3, 0x04, 0x10, 0x00, 0x07 | 31 << 3, 0x04, 0x03 | 0x40, 0x01, 0x05,
        0x05 | 31 << 3, 0x02, 0x00, 0x00, 0x02, 0x07 | 31 << 3, 0x03, 0x07 | 31 << 3});
  seed("empty-file", {}, {0, 0x00, 0x03, 0x02, 0x02, 0x00, 0x00, 0x06});
}

// fuzz_line_header: a control byte, then the record stream itself.
// The converter takes the document file alone.
void convertSeeds(Writer &w) {
  for (const Document &d : documents()) w.put(d.name, pack(d.records.bytes(), d.pack).file);
  w.put("empty-index", emptyIndexFile());
  w.put("odd-index", oddIndexFile());
  w.put("empty", {});
}

// fuzz_salvage: documents damaged as archives damage them: cut short, IndexBlocks zeroed, blocks
// overwritten, so that the repaired view has something to repair from the start.
void salvageSeeds(Writer &w) {
  auto zeroBlock = [](Bytes file, size_t block) {
    const size_t at = block * kBlockSize;
    if (at + kBlockSize <= file.size()) std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), kBlockSize, 0);
    return file;
  };
  for (const Document &d : documents()) {
    const Packed packed = pack(d.records.bytes(), d.pack);
    const Bytes &file = packed.file;
    w.put(d.name, file);
    w.put(d.name + "-cut", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2)));
    w.put(d.name + "-no-index", zeroBlock(file, 0));
    if (packed.blocks.size() > 2)
      w.put(d.name + "-lost-block", zeroBlock(file, packed.blocks[packed.blocks.size() / 2]));
    if (packed.pages > 1) w.put(d.name + "-no-index-1", zeroBlock(file, kBlocksPerPage));
  }
}

void lineHeaderSeeds(Writer &w) {
  for (const Document &d : documents()) {
    if (d.big) continue;
    w.put(d.name, concat({{0x00}, d.records.bytes()}));
    w.put(d.name + "-body", concat({{0x01 | 4 << 2}, d.records.bytes()}));
  }
  // A bare ruler payload first: its length word, then the payload.
  const Bytes payload = rulerPayload(mixedRuler());
  Bytes bare;
  putWord(bare, static_cast<uint16_t>(payload.size()));
  Records after;
  after.bodyStart().pairs("under ruler 1\x11", 0, 1).text("under ruler 3\x11", 0, 3).end();
  w.put("bare-ruler", concat({{0x02 | 2 << 2}, bare, payload, after.bytes()}));
  Bytes stated;
  putWord(stated, 158);
  w.put("bare-ruler-short", concat({{0x03}, stated, payload}));
  w.put("bare-ruler-cut", concat({{0x02}, bare, Bytes(payload.begin(), payload.begin() + 100)}));
}

// A description of a document for the expanding target: the format, the generator, the pages,
// the stream limit, the blocks listed, then the blocks' own bytes (some of the documents').
void expandedSeeds(Writer &w) {
  struct Seed {
    const char *name;
    uint8_t format, generator;
    uint16_t pages;
    uint8_t limit, blocks;
  };
  const Seed seeds[] = {
      {"toggles-odt", 5, 1, 800, 0, 2},        {"toggles-docx", 6, 1, 800, 0, 3},
      {"toggles-html", 2, 1, 200, 16, 1},      {"breakless-text", 0, 2, 400, 32, 2},
      {"breakless-markdown", 1, 2, 400, 8, 4}, {"relisted-rtf", 3, 0, 2000, 0, 8},
      {"relisted-events", 4, 0, 4095, 2, 2},   {"one-page", 0, 0, 0, 0, 1},
  };
  const std::vector<Document> docs = documents();
  for (size_t i = 0; i < std::size(seeds); ++i) {
    const Seed &s = seeds[i];
    Bytes description = {s.format,
                         s.generator,
                         static_cast<uint8_t>(s.pages & 0xFF),
                         static_cast<uint8_t>(s.pages >> 8),
                         s.limit,
                         static_cast<uint8_t>(s.blocks - 1)};
    const Bytes &records = docs[i % docs.size()].records.bytes();
    description.insert(description.end(), records.begin(), records.begin() + std::min<size_t>(records.size(), 4096));
    w.put(s.name, description);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR [TARGET...]\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::vector<std::string> targets(argv + 2, argv + argc);
  if (targets.empty()) {
    targets = {"fuzz_document", "fuzz_char_buffer", "fuzz_line_header",
               "fuzz_convert",  "fuzz_expanded",    "fuzz_salvage"};
  }
  for (const std::string &t : targets) {
    Writer w(out / t);
    if (t == "fuzz_document") {
      documentSeeds(w);
    } else if (t == "fuzz_char_buffer") {
      charBufferSeeds(w);
    } else if (t == "fuzz_line_header") {
      lineHeaderSeeds(w);
    } else if (t == "fuzz_convert") {
      convertSeeds(w);
    } else if (t == "fuzz_expanded") {
      expandedSeeds(w);
    } else if (t == "fuzz_salvage") {
      salvageSeeds(w);
    } else {
      std::fprintf(stderr, "make_seeds: no target %s\n", t.c_str());
      return 2;
    }
    std::printf("%s: %d seeds\n", t.c_str(), w.count());
  }
  return 0;
}
