// SPDX-License-Identifier: BSD-2-Clause
#include "reader_support.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

namespace samna::test::reader {

// Builds the expected side of the text reader tests, packs test documents and turns results into
// readable text. Calls methods append events in the order called and return the same object, so a
// chain spells out an output sequence that compares with what a session's recorder holds. Save and
// its byte conversions do the same for the save area, while textLine, pairsLine and chain produce
// the input. Opened prepares a session, readSteps drives it call by call, and firstDifference and
// stepsText describe what came back.
Calls &Calls::section() {
  events.push_back({SO_SECTION, {0}});
  return *this;
}

// Every attribute is announced, off as well as on: attrBits 0x40 gives code 2 on, then 4, 5, 11
// and 10 off. With the closing indents that makes the six events body() strips.
Calls &Calls::start(uint8_t attrBits, int leftIndent, int firstIndent) {
  const std::pair<uint8_t, int32_t> order[] = {{0x40, 2}, {0x20, 4}, {0x10, 5}, {0x08, 11}, {0x04, 10}};
  for (const auto &[bit, code] : order) attr(code, (attrBits & bit) != 0);
  return indents(leftIndent, firstIndent);
}

Calls &Calls::chars(std::string_view codes) {
  // Where char is signed, byte 0xFA would widen to -6; the cast keeps it 250.
  for (char c : codes) ch(static_cast<uint8_t>(c));
  return *this;
}

Calls &Calls::ch(int32_t code) {
  events.push_back({SO_CHAR, {code}});
  return *this;
}

Calls &Calls::spaces(int n) {
  for (int i = 0; i < n; ++i) ch(32);
  return *this;
}

Calls &Calls::special(int32_t a, int32_t b) {
  events.push_back({SO_SPECIAL, {a, b}});
  return *this;
}

Calls &Calls::attr(int32_t code, bool on) {
  events.push_back({SO_ATTR, {code, on ? 1 : 0}});
  return *this;
}

Calls &Calls::indents(int leftColumns, int firstColumns) {
  // Columns become twips here, so callers pass columns: 10 gives 1440. The middle value stays 0.
  events.push_back({SO_INDENTS, {leftColumns * kTwips, 0, firstColumns * kTwips}});
  return *this;
}

Calls &Calls::tabs(const std::vector<Tab> &stops) {
  events.push_back({SO_TABS_BEGIN, {}});
  for (const Tab &t : stops) {
    // The match is exact, so a lowercase 'n' is a plain stop. An 'N' stop at column 40 becomes {4,
    // 46, 0, 5760}, 46 being the '.' it aligns on.
    const bool aligned = t.code == 'N';
    events.push_back({SO_TAB, {aligned ? 4 : 1, aligned ? 46 : 0, 0, t.column * kTwips}});
  }
  events.push_back({SO_TABS_END, {}});
  return *this;
}

Calls &Calls::margins(int leftColumns, int rightColumns) {
  events.push_back({SO_MARGINS, {leftColumns * kTwips, rightColumns * kTwips}});
  return indents(leftColumns, leftColumns);
}

Calls &Calls::brk(int32_t kind) {
  events.push_back({SO_BREAK, {kind, 0}});
  return *this;
}

Calls &Calls::then(const Calls &more) {
  events.insert(events.end(), more.events.begin(), more.events.end());
  return *this;
}

Save &Save::at(size_t offset, size_t blocks) {
  const size_t block = offset / writer::kBlockSize;
  // Slots count from 1. An offset at or past the last block has no slot left and gets
  // kEntriesPerPage: with one block, offset kBlockSize gives that slot and blockOffset 0.
  slot = static_cast<int16_t>(block < blocks ? block + 1 : writer::kEntriesPerPage);
  blockOffset = static_cast<int16_t>(offset % writer::kBlockSize);
  return *this;
}

std::array<uint8_t, 24> Save::bytes() const {
  std::array<uint8_t, 24> out{};
  // Copies the SamSave base as it lies in memory, so the layout of that struct decides which byte
  // holds which field.
  std::memcpy(out.data(), static_cast<const SamSave *>(this), out.size());
  return out;
}

Save parseSave(const std::array<uint8_t, 24> &bytes) {
  Save out;
  // Overwrites the defaults set by the Save constructor, so the result reflects only the given
  // bytes.
  std::memcpy(static_cast<SamSave *>(&out), bytes.data(), bytes.size());
  return out;
}

std::string saveText(const std::array<uint8_t, 24> &bytes) {
  const Save s = parseSave(bytes);
  std::ostringstream out;
  // The int conversions make byte-wide fields print as numbers, not as characters.
  out << "savedPos " << s.savedPos << ", lineNo " << s.lineNo << ", slot " << s.slot << ", blockOffset "
      << s.blockOffset << ", flags " << s.flags << ", curRight " << int{s.curRight} << ", curLeft " << int{s.curLeft}
      << ", attrBits " << int{s.attrBits} << ", firstIndent " << int{s.firstIndent} << ", leftIndent "
      << int{s.leftIndent} << ", reserved " << int{s.reserved1} << ' ' << int{s.reserved2} << ", bodyStarted "
      << int{s.bodyStarted} << ", tail " << int{s.unused[0]} << ' ' << int{s.unused[1]};
  return out.str();
}

CodeRule codeRule(int code) {
  switch (code) {
    case 0:
    case 1:
    case 32:
    case 94:
    case 209: return {Kind::kSpace, true, true};
    case 17: return {Kind::kParagraph, false, true};
    case 26: return {Kind::kSpecial, true, true, 1, 1};
    case 27: return {Kind::kNothing, false, true};
    case 35: return {Kind::kSpecial, false, false, 8, 1};
    case 159: return {Kind::kNothing, false, false};
    case 175:
    case 250: return {Kind::kLeadingIndent, false, false};
    case 196: return {Kind::kNoJoin, false, true, 196, 6};
    case 208: return {Kind::kShorten, true, true};
    case 249: return {Kind::kSpecial, false, true, 6, 1};
    // Any code not listed above prints as itself, counts a column and ends the leading part of the
    // line.
    default: return {Kind::kPrint, true, true};
  }
}

void codeOutput(Calls &calls, uint8_t code, bool ignoredAttr) {
  const CodeRule rule = codeRule(code);
  switch (rule.kind) {
    case Kind::kPrint:
      // Only printable codes look at ignoredAttr; spaces, specials and paragraph ends come out
      // regardless.
      if (!ignoredAttr) calls.ch(code);
      break;
    case Kind::kSpace:
    // The host gets 32 whichever code stood in the line, so 94 and 209 also come out as 32.
    case Kind::kShorten: calls.ch(32); break;
    case Kind::kSpecial:
    case Kind::kNoJoin: calls.special(rule.a, rule.b); break;
    case Kind::kNothing:
    case Kind::kLeadingIndent: break;
    case Kind::kParagraph: calls.paragraph(); break;
  }
}

writer::TextLine textLine(const writer::Bytes &codes, const std::vector<uint8_t> &attrs, uint8_t format) {
  writer::TextLine line;
  line.format = format;
  line.codes = codes;
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint8_t a = i < attrs.size() ? attrs[i] : 0;
    // A run stops at 255 codes even if the attribute goes on: 300 equal bytes become runs of 255
    // and 45. Codes beyond the end of attrs count as attribute 0.
    if (!line.runs.empty() && line.runs.back().attr == a && line.runs.back().length < 255) {
      ++line.runs.back().length;
    } else {
      line.runs.push_back({a, 1});
    }
  }
  // A line without codes still gets one run, of length 0, carrying the first attribute if there is
  // one.
  if (line.runs.empty()) line.runs.push_back({attrs.empty() ? uint8_t{0} : attrs[0], 0});
  return line;
}

writer::PairsLine pairsLine(const writer::Bytes &codes, const std::vector<uint8_t> &attrs, uint8_t format) {
  writer::PairsLine line;
  line.format = format;
  for (size_t i = 0; i < codes.size(); ++i) {
    // One pair per code with no merging; missing attributes are 0 and surplus ones are dropped.
    line.pairs.push_back({codes[i], i < attrs.size() ? attrs[i] : uint8_t{0}});
  }
  return line;
}

const char *variantName(Variant v) { return v == Variant::kText ? "text variant" : "pairs variant"; }

writer::Records &addLine(writer::Records &records, Variant v, const writer::Bytes &codes,
                         const std::vector<uint8_t> &attrs, uint8_t format) {
  if (v == Variant::kText) return records.line(textLine(codes, attrs, format));
  return records.line(pairsLine(codes, attrs, format));
}

Chain chain(const writer::Bytes &logical, uint32_t listed, uint32_t seed, bool gaps) {
  if (listed < 1 || listed > 120) throw std::invalid_argument("a page lists 1 to 120 blocks");
  // Rounds up, so a partly filled last block counts; an empty stream gives 0.
  const auto count = static_cast<uint32_t>((logical.size() + writer::kBlockSize - 1) / writer::kBlockSize);
  Chain out;
  out.blocks.resize(count);
  writer::Image image;
  std::mt19937 rng(seed);
  // The page == 0 test writes an index page even for an empty stream.
  for (uint32_t first = 0, page = 0; first < count || page == 0; ++page) {
    // Other pages consume listed + 1 blocks, so a remainder of that size fits here and no empty
    // page follows. With listed 3 and 9 blocks, the pages take 4, 4 and 1. It also keeps count -
    // first from wrapping below zero.
    const bool last = count - first <= listed + 1;  // the last page lists all it holds
    const uint32_t here = last ? count - first : listed;
    // The + 1 steps over the page's own index block.
    const uint32_t base = page * writer::kBlocksPerPage + 1;
    std::vector<uint32_t> perm(here);
    for (uint32_t j = 0; j < here; ++j) perm[j] = j;
    // The last element stays in place, so the last listed block is base + here - 1 and the
    // unlisted one at base + here physically follows it. Seed 0 keeps file order.
    if (seed != 0 && here > 1) std::shuffle(perm.begin(), perm.end() - 1, rng);
    writer::IndexBlock index;
    index.signature = page == 0 ? writer::kSignature : 0;
    index.continuation = last ? 0 : 1;
    for (uint32_t j = 0; j < here; ++j) {
      // Empty entries alternate between -1 and 0, starting with -1 before the second block.
      if (gaps && j != 0) index.entries.push_back(j % 2 == 0 ? int16_t{0} : int16_t{-1});
      out.blocks[first + j] = base + perm[j];
      index.entries.push_back(static_cast<int16_t>(base + perm[j]));
    }
    if (!last) out.blocks[first + here] = base + here;  // read after the last listed block
    image.setIndex(page, index);
    first += last ? here : here + 1;
    out.pages = page + 1;
    if (last) break;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * writer::kBlockSize;
    const size_t end = std::min(logical.size(), at + writer::kBlockSize);
    // Places each slice through out.blocks, undoing the shuffle for a reader that follows the
    // index. The last slice may be shorter than a block.
    image.setBlock(out.blocks[i], writer::Bytes(logical.begin() + static_cast<std::ptrdiff_t>(at),
                                                logical.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  out.file = image.bytes();
  return out;
}

std::vector<Step> readSteps(Session &s, int limit, std::vector<std::array<uint8_t, 24>> *positions) {
  std::vector<Step> steps;
  for (int i = 0; i < limit; ++i) {
    // Clearing before each read keeps a step's events to that call alone.
    s.recorder.clear();
    const int32_t result = s.read();
    steps.push_back({result, s.recorder.events(), s.save()});
    if (positions != nullptr) positions->push_back(s.record());
    // Tested after the step is stored, so the call that ends the document is included in the
    // result.
    if (result != 0 || s.ended()) break;
  }
  return steps;
}

std::string firstDifference(const std::vector<Event> &actual, const std::vector<Event> &expected) {
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  if (i == actual.size() && i == expected.size()) return "";
  auto window = [i](const std::vector<Event> &events) {
    // Shows up to eight calls before the difference and eight from it on: i = 20 covers 12 to 27.
    // As i never exceeds either size, from cannot pass to.
    const size_t from = i < 8 ? 0 : i - 8;
    const size_t to = std::min(events.size(), i + 8);
    return eventText(
        {events.begin() + static_cast<std::ptrdiff_t>(from), events.begin() + static_cast<std::ptrdiff_t>(to)});
  };
  return "calls differ at " + std::to_string(i) + " of " + std::to_string(actual.size()) + " (expected " +
         std::to_string(expected.size()) + ")\nactual:\n" + window(actual) + "expected:\n" + window(expected);
}

std::string stepsText(const std::vector<Step> &steps) {
  std::string out;
  for (const Step &step : steps) {
    out += "-- result " + std::to_string(step.result) + "\n" + step.calls() + "save " + saveText(step.save) + "\n";
  }
  return out;
}

std::vector<Event> body(const std::vector<Event> &events) {
  // Must match what Calls::start() emits; a shorter list yields an empty result.
  constexpr size_t kAnnouncements = 6;
  if (events.size() < kAnnouncements) return {};
  return {events.begin() + kAnnouncements, events.end()};
}

// Packs the records and delegates, so both constructors share one opening sequence.
Opened::Opened(const writer::Records &records, const writer::PackOptions &options)
    : Opened(document(records, options)) {}

Opened::Opened(writer::Bytes file) : s(std::move(file)) {
  s.open();
  // Must follow open(), or the first text() would also contain the calls made while opening.
  s.recorder.clear();
}

}  // namespace samna::test::reader
