// SPDX-License-Identifier: BSD-2-Clause
// What the text reader tests share: the output calls a document must produce, built in the order
// the host receives them; the expected 24 bytes of the save area; what each character code does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents.h"

namespace samna::test::reader {

inline constexpr int32_t kTwips = 144;

// One tab stop as the host receives it: a code 'N' stop is aligned on '.', any other is plain.
struct Tab {
  uint8_t code;
  uint8_t column;
};

// Expected output calls; str() is the recorder's text form of them.
class Calls {
 public:
  Calls &section();
  // The announcements that open every read call: the five attributes in the order 2 4 5 11 10,
  // then the paragraph indents in force (columns).
  Calls &start(uint8_t attrBits = 0, int leftIndent = 0, int firstIndent = 0);
  Calls &chars(std::string_view codes);  // one SoChar per byte
  Calls &ch(int32_t code);
  Calls &spaces(int n);
  Calls &special(int32_t a, int32_t b);
  Calls &attr(int32_t code, bool on);
  Calls &indents(int leftColumns, int firstColumns);  // SoIndents(left, 0, first) in twips
  Calls &tabs(const std::vector<Tab> &stops);         // begin, one per stop, end
  // A margin change: SoMargins, then SoIndents(left, 0, left).
  Calls &margins(int leftColumns, int rightColumns);
  Calls &paragraph() { return brk(SO_BREAK_PARAGRAPH); }
  Calls &end() { return brk(SO_BREAK_DOCUMENT); }
  Calls &brk(int32_t kind);
  Calls &then(const Calls &more);

  std::string str() const { return eventText(events); }
  std::vector<Event> events;
};

// The save area by its fields, starting from what a one-page document holds after the open with
// its body started; bytes() gives the 24 bytes the host copies.
struct Save : SamSave {
  Save() : SamSave{} {
    slot = 1;
    curRight = 75;
    bodyStarted = 1;
  }

  // The reading position of a one-page document packed in file order, `offset` bytes into its
  // logical stream of `blocks` data blocks.
  Save &at(size_t offset, size_t blocks = 1);
  std::array<uint8_t, 24> bytes() const;
};

Save parseSave(const std::array<uint8_t, 24> &bytes);
// Every field of the 24 bytes by name, so that a mismatch reads as which field differs.
std::string saveText(const std::array<uint8_t, 24> &bytes);

// What a character code does in a line, as the character table gives it.
enum class Kind { kPrint, kSpace, kSpecial, kNothing, kParagraph, kLeadingIndent, kShorten, kNoJoin };
struct CodeRule {
  Kind kind;
  bool column;           // adds 1 to the column counter
  bool clearsLineStart;  // ends the leading part of the line
  int32_t a = 0, b = 0;  // SoSpecial arguments
};
CodeRule codeRule(int code);

// The output of one code in the middle of a line (not a paragraph end or a code 208): nothing
// for a printable code whose attribute byte has bit 0x01.
void codeOutput(Calls &calls, uint8_t code, bool ignoredAttr);

// A text-variant line with one attribute byte per code, written as runs of equal bytes.
writer::TextLine textLine(const writer::Bytes &codes, const std::vector<uint8_t> &attrs, uint8_t format = 0);
// A pairs-variant line with one attribute byte per code.
writer::PairsLine pairsLine(const writer::Bytes &codes, const std::vector<uint8_t> &attrs, uint8_t format = 0);

// Both ways of writing a line, for tests that hold for either.
enum class Variant { kText, kPairs };
const char *variantName(Variant v);
writer::Records &addLine(writer::Records &records, Variant v, const writer::Bytes &codes,
                         const std::vector<uint8_t> &attrs = {}, uint8_t format = 0);
inline writer::Records &addLine(writer::Records &records, Variant v, std::string_view codes, uint8_t format = 0) {
  return addLine(records, v, writer::bytesOf(codes), {}, format);
}

// A file of several IndexPages whose logical stream is exactly `logical`. A page that lists fewer
// than 253 blocks leaves empty entries after them, so the stream reads the block that physically
// follows its last listed one before it steps to the next page: here every page but the last
// lists `listed` blocks (1 to 120), in an order shuffled with `seed` and with empty entries
// between them when `gaps`, and holds one more block of the stream right after the last listed.
struct Chain {
  writer::Bytes file;
  std::vector<uint32_t> blocks;  // blocks[i]: the file block holding logical block i
  uint32_t pages = 0;
};
Chain chain(const writer::Bytes &logical, uint32_t listed, uint32_t seed = 0, bool gaps = false);

// The output of one read call and the save area after it.
struct Step {
  int32_t result;
  std::vector<Event> events;
  std::array<uint8_t, 24> save;
  std::string calls() const { return eventText(events); }
  bool operator==(const Step &) const = default;
};

// Reads the document in calls until one ends it (SoBreak 2, or a result of -1), at most `limit`.
// With `positions`, records the position after every call (VwStreamTell, VwGetData) into it.
std::vector<Step> readSteps(Session &s, int limit = 100000, std::vector<std::array<uint8_t, 24>> *positions = nullptr);

// Where two long lists of calls first differ, with the calls around that point in text form;
// empty when they are equal. Long outputs are compared with it rather than as whole texts.
std::string firstDifference(const std::vector<Event> &actual, const std::vector<Event> &expected);

// Steps as text: each call's result, calls and save area, for comparisons that read well.
std::string stepsText(const std::vector<Step> &steps);

// The calls of a read without the announcements that open it (five attributes and the indents).
std::vector<Event> body(const std::vector<Event> &events);

// A session already opened, with the section announcement cleared from the recorder.
struct Opened {
  explicit Opened(const writer::Records &records, const writer::PackOptions &options = {});
  explicit Opened(writer::Bytes file);
  Session s;
  int32_t read() { return s.read(); }
  std::string text() const { return s.text(); }
  void answer(std::function<int32_t(int)> f) { s.recorder.breakAnswer = std::move(f); }
  void clear() { s.recorder.clear(); }
  std::string save() const { return saveText(s.save()); }
};

}  // namespace samna::test::reader
