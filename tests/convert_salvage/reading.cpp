// SPDX-License-Identifier: BSD-2-Clause
#include "reading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "api/result.h"
#include "loading/document_reader.h"
#include "model/paragraph_builder.h"
#include "samna_host/memory_block.h"

namespace samna::test {

// Loads the filter and charset once, then turns documents into paragraphs and paragraphs into
// values that tests can compare. The read overloads share one path: the filter's calls go into a
// ParagraphBuilder, whose callback copies out each finished paragraph. The overload for a repaired
// view puts GapMarking between the two to count characters up to each gap. From there wordsOf,
// gramsOf, common and total measure how much text two readings share, while textOf and fingerprint
// compare single paragraphs. A load that fails is reported here and leaves the members empty,
// which the reads check for.
DocumentReading::DocumentReading() {
  convert::FilterLibrary::Failure failure{};
  std::string error;
  filter_ = convert::FilterLibrary::load(SAMNA_FILTER_PATH, failure, error);
  EXPECT_NE(filter_, nullptr) << error;
  charset_ = convert::Charset::load(convert::kDefaultCharset, error);
  EXPECT_TRUE(charset_.has_value()) << error;
}

std::vector<convert::Paragraph> DocumentReading::read(BlockFile *file) const {
  std::vector<convert::Paragraph> out;
  // The constructor's EXPECT does not stop a test, so a failed load can get this far; the result
  // is then an empty list.
  if (filter_ == nullptr || !charset_) return out;
  convert::Warnings warnings;
  convert::ParagraphBuilder builder(*charset_, warnings, [&](const convert::Paragraph &p) {
    out.push_back(p);
    return true;
  });
  EXPECT_EQ(convert::readDocument(*filter_, {file, 0, nullptr}, builder), convert::ReadStatus::kRead);
  return out;
}

std::vector<convert::Paragraph> DocumentReading::read(const writer::Bytes &file) const {
  // The memory file is a local, so it lasts just for this reading; the returned paragraphs are
  // copies.
  host::MemoryFile memory(file);
  return read(memory.file());
}

namespace {

// Passes the filter's calls on, noting where the reading crosses a gap: the view block of the
// filter's position at each call against the one at the call before.
class GapMarking : public convert::FilterCalls {
 public:
  // Keeps references only: the builder, the view and the gap list must outlive this object.
  GapMarking(convert::FilterCalls &inner, const convert::salvage::RepairedView &view, std::vector<uint64_t> &gaps)
      : inner_(inner), view_(view), gaps_(gaps) {}

  // look() runs before the count goes up, so a gap noted here carries the number of characters
  // delivered before this one. special() counts as a character too.
  void character(int32_t ch) override {
    look();
    ++characters_;
    inner_.character(ch);
  }
  void special(int32_t a, int32_t b) override {
    look();
    ++characters_;
    inner_.special(a, b);
  }
  // This call and the layout calls below do not look for gaps. One crossed during them is noted at
  // the next character or special, with the same count, since they add no characters.
  void attribute(int32_t code, int32_t state) override { inner_.attribute(code, state); }
  void indents(int32_t left, int32_t right, int32_t first) override { inner_.indents(left, right, first); }
  void tabsBegin() override { inner_.tabsBegin(); }
  void tab(const SoTabStop &stop) override { inner_.tab(stop); }
  void tabsEnd() override { inner_.tabsEnd(); }
  void margins(int32_t left, int32_t right) override { inner_.margins(left, right); }
  void paragraphBreak(int32_t kind, int32_t second) override { inner_.paragraphBreak(kind, second); }
  void section(int32_t value) override { inner_.section(value); }
  void finished(int32_t readResult) override { inner_.finished(readResult); }

 private:
  void look() {
    inner_.position = position;
    // Without a position there is nothing to compare, and the last known block stays for the next
    // call.
    if (position == nullptr) return;
    const uint32_t block = position->fileOffset() / 512;
    // Offset 1536 lies in view block 3. The first call has no block before it, hence seen_;
    // several gaps between two calls give one entry.
    if (seen_ && block != last_ && view_.gapBetween(last_, block)) gaps_.push_back(characters_);
    seen_ = true;
    last_ = block;
  }

  convert::FilterCalls &inner_;
  const convert::salvage::RepairedView &view_;
  std::vector<uint64_t> &gaps_;
  uint64_t characters_ = 0;
  uint32_t last_ = 0;
  bool seen_ = false;
};

// The unfinished word belongs to the caller and carries over between calls, so a caller must end
// with a separator or lose the last word. Spaces, control codes and everything from 0x7F up
// separate; a run of separators adds no empty words.
void addWords(std::vector<std::string> &out, std::string &word, char32_t c) {
  if (c > 0x20 && c < 0x7F) {
    word.push_back(static_cast<char>(c));
  } else if (!word.empty()) {
    out.push_back(word);
    word.clear();
  }
}

}  // namespace

std::vector<convert::Paragraph> DocumentReading::read(convert::salvage::RepairedView &view,
                                                      std::vector<uint64_t> &gaps) const {
  std::vector<convert::Paragraph> out;
  if (filter_ == nullptr || !charset_) return out;
  convert::Warnings warnings;
  convert::ParagraphBuilder builder(*charset_, warnings, [&](const convert::Paragraph &p) {
    out.push_back(p);
    return true;
  });
  GapMarking marking(builder, view, gaps);
  EXPECT_EQ(convert::readDocument(*filter_, {view.file(), view.size(), nullptr}, marking), convert::ReadStatus::kRead);
  return out;
}

std::vector<std::string> wordsOf(const std::vector<convert::Paragraph> &paragraphs) {
  std::vector<std::string> out;
  std::string word;
  for (const convert::Paragraph &p : paragraphs) {
    for (const char32_t c : p.text) addWords(out, word, c);
    // Ends the paragraph's last word, which would otherwise join the first word of the next
    // paragraph.
    addWords(out, word, U'\n');
  }
  return out;
}

std::vector<std::string> wordsOf(const std::string &text) {
  std::vector<std::string> out;
  std::string word;
  for (const char c : text) addWords(out, word, static_cast<unsigned char>(c));
  addWords(out, word, U'\n');
  return out;
}

// Words a b c d give "a b c" and "b c d"; fewer than three give nothing. Writing i + 2 on the left
// avoids the wrap of size() - 2 on a short list.
Grams gramsOf(const std::vector<std::string> &words) {
  Grams g;
  for (size_t i = 0; i + 2 < words.size(); ++i) ++g[words[i] + ' ' + words[i + 1] + ' ' + words[i + 2]];
  return g;
}

uint64_t total(const Grams &g) {
  uint64_t n = 0;
  for (const auto &[gram, count] : g) n += count;
  return n;
}

Grams common(const Grams &a, const Grams &b) {
  Grams out;
  for (const auto &[gram, count] : a) {
    const auto other = b.find(gram);
    // A 3-gram held three times by one side and twice by the other counts twice, so the total
    // never exceeds that of either side.
    if (other != b.end()) out[gram] = std::min(count, other->second);
  }
  return out;
}

std::string stringsOf(const writer::Bytes &file) {
  char folder[] = "/tmp/samna-salvage-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  const std::string path = std::string(folder) + "/damaged.sam";
  {
    // The inner scope closes the stream, so the bytes are written out before strings opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  std::string text;
  if (FILE *pipe = popen(("strings -n 4 '" + path + "'").c_str(), "r")) {
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // pclose waits for the program and returns its exit status, so a strings that is missing or
    // fails shows up here.
    EXPECT_EQ(pclose(pipe), 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return text;
}

std::string textOf(const convert::Paragraph &p) {
  std::string out;
  for (const char32_t c : p.text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u" + std::to_string(static_cast<uint32_t>(c));
    }
  }
  return out;
}

std::string fingerprint(const convert::Paragraph &p, bool withRuler) {
  std::string out = textOf(p) + "|";
  for (const convert::Run &r : p.runs) {
    out += std::to_string(static_cast<int>(r.special)) + ":" + std::to_string(r.attrs) + ":" + std::to_string(r.begin) +
           "-" + std::to_string(r.end) + ",";
  }
  const convert::Layout &l = p.layout;
  if (!withRuler) {
    // Indents count from the left margin, so a left margin of 100 with an indent of 150 matches
    // 200 with 250. The right margin and the tabs are left out.
    return out + "|" + std::to_string(l.leftIndent - l.leftMargin) + "," + std::to_string(l.firstIndent - l.leftMargin);
  }
  out += "|" + std::to_string(l.leftMargin) + "," + std::to_string(l.rightMargin) + "," + std::to_string(l.leftIndent) +
         "," + std::to_string(l.firstIndent);
  for (const convert::TabStop &t : l.tabs)
    out += ";" + std::to_string(static_cast<int>(t.kind)) + "@" + std::to_string(t.position);
  return out;
}

}  // namespace samna::test
