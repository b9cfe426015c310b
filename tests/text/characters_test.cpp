// SPDX-License-Identifier: BSD-2-Clause
// Every character code of a text line, in both line variants, with and without the attribute bit
// that silences printable codes: what it sends, whether it moves the column that code 208 reads,
// whether it ends the leading part of a line, and the joining space after it at a line end.
#include <gtest/gtest.h>

#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;

constexpr uint8_t kIgnored = 0x01;  // attribute bit that silences a printable code

struct Probe {
  std::string name;
  std::vector<Bytes> lines;  // each line's codes
  std::vector<std::vector<uint8_t>> attrs;
  Calls expected;
  Save save;
};

// Runs a probe document through one read call; false (with a failure added) on a mismatch.
bool run(const Probe &p, Variant v) {
  writer::Records records;
  records.bodyStart();
  for (size_t i = 0; i < p.lines.size(); ++i) addLine(records, v, p.lines[i], p.attrs[i]);
  records.end();
  Opened o(records);
  const int32_t result = o.read();
  Save save = p.save;
  save.at(records.size());
  const std::string expected = p.expected.str();
  if (result == 0 && o.text() == expected && o.save() == saveText(save.bytes())) return true;
  ADD_FAILURE() << p.name << ", " << variantName(v) << "\nresult " << result << "\ncalls:\n"
                << o.text() << "expected:\n"
                << expected << "save:     " << o.save() << "\nexpected: " << saveText(save.bytes());
  return false;
}

std::string label(const char *probe, int code, bool ignored) {
  return std::string(probe) + " code " + std::to_string(code) + (ignored ? " with bit 0x01" : "");
}

// 'a', X, 'b', 17: what X sends in the middle of a line.
Probe outputProbe(uint8_t x, bool ignored) {
  Probe p{label("output", x, ignored), {{'a', x, 'b', 17}}, {{0, ignored ? kIgnored : uint8_t{0}, 0, 0}}, {}, {}};
  p.save.lineNo = 1;
  p.expected.start().ch('a');
  if (x == 208) {
    // The first 208 of a line takes 8 more from the count of 4: 'b' and 17 are never handled.
    p.expected.ch(32).ch(32).end();
  } else if (x == 17) {
    p.expected.paragraph().ch('b').paragraph().end();
  } else {
    codeOutput(p.expected, x, ignored);
    p.expected.ch('b').paragraph().end();
  }
  return p;
}

// 208, X, 208, then 17 letters: a second 208 takes 4 more from the count only when X moved the
// column, so 5 letters are handled after a column-advancing X and 9 after any other.
Probe columnProbe(uint8_t x, bool ignored) {
  Bytes codes{208, x, 208};
  codes.insert(codes.end(), 17, 'c');
  std::vector<uint8_t> attrs(codes.size(), 0);
  attrs[1] = ignored ? kIgnored : 0;
  Probe p{label("column", x, ignored), {codes}, {attrs}, {}, {}};
  p.save.lineNo = 1;
  const CodeRule rule = codeRule(x);
  const bool advances = rule.column && !(rule.kind == Kind::kPrint && ignored);
  p.expected.start().ch(32);
  if (x == 208) {
    // Three 208 in a row: neither the second nor the third follows a column-advancing code.
    p.expected.ch(32).ch(32).chars(std::string(9, 'c')).ch(32).end();
    return p;
  }
  codeOutput(p.expected, x, ignored);
  p.expected.ch(32).chars(std::string(advances ? 5 : 9, 'c'));
  if (x != 196 && x != 17) p.expected.ch(32);  // 196 suppresses the joining space; 17 ends the paragraph
  p.expected.end();
  return p;
}

// X, 175, 17 as a whole paragraph: the 175 counts as a leading indent only when X left the
// leading part of the line open.
Probe lineStartProbe(uint8_t x, bool ignored) {
  Probe p{label("line start", x, ignored), {{x, 175, 17}}, {{ignored ? kIgnored : uint8_t{0}, 0, 0}}, {}, {}};
  p.save.lineNo = 1;
  p.expected.start();
  if (x == 208) {
    p.expected.ch(32).ch(32).end();
    return p;
  }
  if (x == 17) {
    p.expected.paragraph().paragraph().end();
    return p;
  }
  const CodeRule rule = codeRule(x);
  const int n = rule.clearsLineStart ? 0 : rule.kind == Kind::kLeadingIndent ? 2 : 1;
  codeOutput(p.expected, x, ignored);
  if (n != 0) p.expected.indents(n, n);
  p.expected.paragraph().end();
  p.save.firstIndent = static_cast<uint8_t>(n);
  p.save.leftIndent = static_cast<uint8_t>(n);
  return p;
}

// A paragraph of the lines 'a' X and 'b' 17: the first is joined to the second by a space
// unless it ends in 32 or holds a 196, or X ended a paragraph.
Probe joinProbe(uint8_t x, bool ignored) {
  Probe p{label("join", x, ignored), {{'a', x}, {'b', 17}}, {{0, ignored ? kIgnored : uint8_t{0}}, {0, 0}}, {}, {}};
  p.save.lineNo = 2;
  p.expected.start().ch('a');
  if (x == 208) {
    p.expected.ch(32).ch(32);
  } else if (x == 17) {
    p.expected.paragraph();
  } else {
    codeOutput(p.expected, x, ignored);
    if (x != 32 && x != 196) p.expected.ch(32);
  }
  p.expected.ch('b').paragraph().end();
  return p;
}

using ProbeMaker = Probe (*)(uint8_t, bool);

void runAllCodes(ProbeMaker make) {
  int failures = 0;
  for (Variant v : {Variant::kText, Variant::kPairs}) {
    for (bool ignored : {false, true}) {
      for (int code = 0; code < 256; ++code) {
        if (!run(make(static_cast<uint8_t>(code), ignored), v) && ++failures == 12) {
          FAIL() << "more mismatches not shown";
        }
      }
    }
  }
}

TEST(CharacterCodes, OutputInTheMiddleOfALine) { runAllCodes(outputProbe); }

TEST(CharacterCodes, ColumnAdvanceSeenByCode208) { runAllCodes(columnProbe); }

TEST(CharacterCodes, LeadingPartOfALine) { runAllCodes(lineStartProbe); }

TEST(CharacterCodes, JoiningSpaceAfterTheLastCodeOfALine) { runAllCodes(joinProbe); }

// The specials and spaces of the table, spelled out once as the host sees them.
TEST(CharacterCodes, SpecialsAndSpacesAsTheHostSeesThem) {
  writer::Records records;
  records.bodyStart().text(std::string("A\x00\x01\x1a\x1b#^\x9f\xc4\xd1\xf9Z\x11", 13)).end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  EXPECT_EQ(o.text(),
            "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"
            "indents 0 0 0\n"
            "text \"A  \"\n"
            "special 1 1\n"
            "special 8 1\n"
            "text \" \"\n"
            "special 196 6\n"
            "text \" \"\n"
            "special 6 1\n"
            "text \"Z\"\n"
            "break 1\n"
            "break 2\n");
}

// Codes outside the printable range reach the host unchanged.
TEST(CharacterCodes, OtherCodesReachTheHostUnchanged) {
  writer::Records records;
  records.bodyStart().text(std::string("\x02\x10\x12\x7f\x80\xaf\xf5\xfa\xff\x11", 10)).end();
  Opened o(records);
  EXPECT_EQ(o.read(), 0);
  Calls expected;
  expected.start().ch(2).ch(16).ch(18).ch(127).ch(128).ch(0xF5).ch(0xFF).paragraph().end();
  EXPECT_EQ(o.text(), expected.str());  // 175 and 250 after a printed code send nothing
}

}  // namespace
}  // namespace samna::test
