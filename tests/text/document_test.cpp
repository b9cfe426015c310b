// SPDX-License-Identifier: BSD-2-Clause
// Whole documents of several IndexPages, with rulers, tab stops, attributes, indents and every
// character code, read in one call and in paragraph steps, and from restored positions. The
// expected calls come from a model of the reader kept beside the generated document.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;
using Position = std::array<uint8_t, 24>;

// Compares reads of generated documents with a model that is fed the same lines. generate draws
// each line, adds it to the records and passes it to Model::line, which extends the expected calls
// and updates the expected state. The test lays the bytes out in three ways and reads each file in
// one call, in paragraph steps and from recorded positions. The single call is held against the
// model, the steps against that call, and the restored reads against the steps. The model carries
// state from line to line, so it must see them in document order.
struct RulerDef {
  uint8_t left, right;
  std::vector<Tab> tabs;
};

// A ruler's place in this list, counted from 1, is the format that selects it. The set covers an
// empty tab list, thirty stops at columns 3 to 61, the edge columns 0 and 255, and a code other
// than 'T' and 'N'.
std::vector<RulerDef> rulerDefs() {
  std::vector<Tab> thirty;
  for (uint8_t i = 0; i < 30; ++i)
    thirty.push_back({i % 4 == 0 ? uint8_t{'N'} : uint8_t{'T'}, static_cast<uint8_t>(3 + 2 * i)});
  return {
      {10, 65, {{'T', 20}, {'N', 40}}},
      {5, 70, {}},
      {0, 75, thirty},
      {20, 60, {{'N', 255}, {'T', 0}, {'C', 30}, {'T', 30}}},
      {15, 75, {{'T', 16}}},
  };
}

// What the host is to receive, kept in step with the document as it is written.
class Model {
 public:
  explicit Model(std::vector<RulerDef> rulers) : rulers_(std::move(rulers)) {}

  Calls calls;
  uint8_t attrBits = 0, curLeft = 0, curRight = 75, firstIndent = 0, leftIndent = 0;
  int lines = 0, paragraphs = 0;
  std::set<int> delivered;  // codes handled in some line

  void line(uint8_t format, Variant v, const Bytes &codes, const std::vector<uint8_t> &attrs) {
    selectRuler(format);
    if (v == Variant::kText && !codes.empty()) applyAttr(attrs[0]);
    bool lineStart = true, suppressJoin = false, paragraphEnded = false;
    uint8_t lineTabs = 0;
    int last = -1;
    // count is how many codes are left and i is where the next one stands; they are separate
    // because code 208 lowers count without moving i.
    for (int count = static_cast<int>(codes.size()), i = 0; count > 0; --count, ++i) {
      const uint8_t code = codes[static_cast<size_t>(i)];
      const uint8_t attr = attrs[static_cast<size_t>(i)];
      applyAttr(attr);  // a repeated byte calls nothing, so runs act as bytes per code
      delivered.insert(code);
      const CodeRule rule = codeRule(code);
      if (rule.clearsLineStart) lineStart = false;
      switch (rule.kind) {
        case Kind::kLeadingIndent:
          if (lineStart) {
            // lineTabs belongs to this line, while firstLineTabs_ keeps the count of the
            // paragraph's first line until the paragraph ends.
            ++lineTabs;
            if (firstLine_) ++firstLineTabs_;
          }
          break;
        case Kind::kParagraph:
          // Changed indents are sent before the break, and the left indent comes from the line
          // that holds the break, not from the first line.
          if (setIndents(lineTabs)) calls.indents(leftIndent, firstIndent);
          firstLine_ = true;
          calls.paragraph();
          paragraphEnded = true;
          ++paragraphs;
          break;
        case Kind::kShorten:
          // With eight codes after the 208, count is 9 here, drops to 1, and the loop's own step
          // makes it 0, so none of the eight is handled.
          count -= 8;  // the generator writes one 208 per line at most
          calls.ch(32);
          break;
        case Kind::kNoJoin:
          suppressJoin = true;
          codeOutput(calls, code, false);
          break;
        default: codeOutput(calls, code, (attr & 0x01) != 0);
      }
      last = code;
    }
    if (paragraphEnded) {
      firstLineTabs_ = 0;
    } else {
      // The joining space depends on the last code handled, not on what was sent: a line cut short
      // by 208 sends its own space and then this one. An empty line leaves last at -1 and gets a
      // space too.
      if (!suppressJoin && last != 32) calls.ch(32);
      firstLine_ = false;
    }
    ++lines;
  }

 private:
  void selectRuler(uint8_t format) {
    // Format 0 and formats past the last ruler keep the current margins and send nothing.
    if (format < 1 || format > rulers_.size()) return;
    const RulerDef &r = rulers_[format - 1u];
    calls.tabs(r.tabs);
    // Tab stops go out for every mapped line, margins only on a change. The third ruler, 0 and 75,
    // equals the starting margins, so it sends none if it is selected first.
    if (r.left == curLeft && r.right == curRight) return;
    curLeft = r.left;
    curRight = r.right;
    calls.margins(curLeft, curRight);
  }

  void applyAttr(uint8_t byte) {
    if ((byte & 0x01) != 0) return;
    // This order of calls is part of what is expected, and it differs from the order of the
    // opening announcements.
    const std::pair<uint8_t, int> order[] = {{0x40, 2}, {0x08, 11}, {0x04, 10}, {0x20, 4}, {0x10, 5}};
    for (const auto &[bit, code] : order) {
      // Only a byte of exactly 0 switches attributes off: 0x40 followed by 0x20 leaves both on and
      // sends one call.
      if ((attrBits & bit) != 0 && byte == 0) {
        attrBits = static_cast<uint8_t>(attrBits & ~bit);
        calls.attr(code, false);
      } else if ((attrBits & bit) == 0 && (byte & bit) != 0) {
        attrBits = static_cast<uint8_t>(attrBits | bit);
        calls.attr(code, true);
      }
    }
  }

  bool setIndents(uint8_t lineTabs) {
    auto apply = [this](uint8_t &field, uint8_t count) {
      const int sum = count + curLeft;
      // Reports whether the field changed; two leading indents at left margin 10 give 12, and a
      // second paragraph with the same indents changes nothing.
      if (field == sum) return false;
      field = static_cast<uint8_t>(sum);
      return true;
    };
    // Both fields are updated before the results are combined, as "||" on the calls themselves
    // would skip the second when the first had changed.
    const bool first = apply(firstIndent, firstLineTabs_);
    const bool left = apply(leftIndent, lineTabs);
    return first || left;
  }

  std::vector<RulerDef> rulers_;
  bool firstLine_ = true;
  uint8_t firstLineTabs_ = 0;
};

struct Generated {
  writer::Records records;
  Model model;
};

// About `size` bytes of paragraphs: every code but 17 and 208 drawn in turn from a shuffled list
// of all of them, 17 ending each paragraph, a 208 with eight codes after it ending some lines.
Generated generate(size_t size, uint32_t seed) {
  const std::vector<RulerDef> defs = rulerDefs();
  Generated g{{}, Model(defs)};
  std::vector<writer::RulerEntry> entries;
  for (const RulerDef &d : defs) {
    std::vector<writer::RulerPair> tabs;
    for (const Tab &t : d.tabs) tabs.push_back({t.code, t.column});
    entries.push_back(writer::RulerEntry::margins(d.left, d.right, tabs));
  }
  g.records.bodyStart().ruler(writer::RulerRecord::identity(entries));

  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  std::vector<uint8_t> pool;
  for (int c = 0; c < 256; ++c) {
    if (c != 17 && c != 208) pool.push_back(static_cast<uint8_t>(c));
  }
  std::shuffle(pool.begin(), pool.end(), rng);
  size_t next = 0;
  const uint8_t attrPool[] = {0x00, 0x40, 0x20, 0x10, 0x08, 0x04, 0x60, 0x7C, 0x01, 0x41, 0x80, 0x02, 0xFE, 0x44, 0x00};
  const uint8_t leadPool[] = {175, 250, 35, 159};

  while (g.records.size() < size) {
    const int lines = 1 + pick(3);
    for (int l = 0; l < lines; ++l) {
      const bool lastLine = l == lines - 1;
      Bytes codes;
      for (int k = pick(4) == 0 ? pick(4) : 0; k > 0; --k) codes.push_back(leadPool[pick(4)]);
      const int length = pick(30) == 0 ? 200 + pick(300) : 1 + pick(90);
      // next runs on from line to line, so any 254 draws in a row cover the whole pool.
      for (int k = 0; k < length; ++k) codes.push_back(pool[next++ % pool.size()]);
      // A 208 goes only into lines that do not end the paragraph, because it would swallow a 17
      // placed after it.
      if (lastLine) {
        codes.push_back(17);
      } else if (pick(6) == 0) {
        codes.push_back(208);
        codes.insert(codes.end(), 8, 'x');  // never handled
      }
      std::vector<uint8_t> attrs;
      while (attrs.size() < codes.size()) {
        const uint8_t a = attrPool[pick(static_cast<int>(std::size(attrPool)))];
        attrs.insert(attrs.end(), 1 + static_cast<size_t>(pick(20)), a);
      }
      // The last attribute run can reach past the line, so it is cut to one byte per code.
      attrs.resize(codes.size());
      const Variant v = pick(2) == 0 ? Variant::kText : Variant::kPairs;
      const auto format = static_cast<uint8_t>(pick(8));  // 0, the five rulers, and two unmapped
      addLine(g.records, v, codes, attrs, format);
      g.model.line(format, v, codes, attrs);
    }
  }
  g.records.end();
  return g;
}

// size is the number of logical bytes generate aims for, and minPages the least number of
// IndexPages the file must have, so that a smaller document cannot quietly stop testing the step
// from page to page.
struct Layout {
  const char *name;
  size_t size;
  uint32_t seed;
  Chain (*make)(const Bytes &logical);
  uint32_t minPages;
};

const Layout kLayouts[] = {
    {"full IndexPages in file order", 270000, 1,
     [](const Bytes &l) {
       const writer::Packed p = writer::pack(l);
       return Chain{p.file, p.blocks, p.pages};
     },
     3},
    {"IndexPages of 127 blocks and 126 empty entries, shuffled", 140000, 2,
     [](const Bytes &l) {
       const writer::Packed p = writer::pack(l, {.perPage = 127, .seed = 17, .emptyEvery = 1});
       return Chain{p.file, p.blocks, p.pages};
     },
     2},
    {"three blocks listed per IndexPage, shuffled", 40000, 3, [](const Bytes &l) { return chain(l, 3, 23, true); }, 15},
};

TEST(Documents, OneCallAndParagraphStepsAndRestores) {
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Generated g = generate(layout.size, layout.seed);
    const Model &m = g.model;
    EXPECT_EQ(m.delivered.size(), 256u);  // every code is handled somewhere
    const Chain file = layout.make(g.records.bytes());
    ASSERT_GE(file.pages, layout.minPages);

    // One call.
    Opened whole(file.file);
    ASSERT_EQ(whole.read(), 0);
    const std::vector<Event> all = whole.s.recorder.events();
    ASSERT_EQ(firstDifference(all, Calls().start().then(m.calls).end().events), "");
    Save end = parseSave(whole.s.save());
    EXPECT_EQ(end.lineNo, m.lines);
    EXPECT_EQ(end.flags, 0);
    EXPECT_EQ(end.attrBits, m.attrBits);
    EXPECT_EQ(end.curLeft, m.curLeft);
    EXPECT_EQ(end.curRight, m.curRight);
    EXPECT_EQ(end.firstIndent, m.firstIndent);
    EXPECT_EQ(end.leftIndent, m.leftIndent);

    // Paragraph steps, recording the position after each.
    Opened steps(file.file);
    // Answering 1 to every paragraph break makes each read call stop there, which gives one step
    // per paragraph.
    steps.answer([](int) { return 1; });
    // Starts with the position before any read, so positions[k] is where step k begins and
    // positions[k + 1] where it ends.
    std::vector<Position> positions{steps.s.record()};
    const std::vector<Step> parts = readSteps(steps.s, 1000000, &positions);
    // The extra step is the one that reaches the document end after the last paragraph.
    ASSERT_EQ(parts.size(), static_cast<size_t>(m.paragraphs) + 1);
    std::vector<Event> joined;
    Save previous = parseSave(positions[0]);
    for (size_t k = 0; k < parts.size(); ++k) {
      const std::vector<Event> &ev = parts[k].events;
      ASSERT_GE(ev.size(), 7u);
      // A step opens by announcing the attributes and indents that the step before it left in the
      // save area.
      ASSERT_EQ(eventText({ev.begin(), ev.begin() + 6}),
                Calls().start(previous.attrBits, previous.leftIndent, previous.firstIndent).str())
          << "step " << k;
      const std::vector<Event> b = body(ev);
      joined.insert(joined.end(), b.begin(), b.end());
      previous = parseSave(parts[k].save);
    }
    ASSERT_EQ(firstDifference(joined, body(all)), "");
    const Save stepped = parseSave(parts.back().save);
    // In steps the line count comes out lower by one for each paragraph: 100 lines in 40
    // paragraphs give 60.
    EXPECT_EQ(stepped.lineNo, m.lines - m.paragraphs);
    // lineNo and savedPos depend on how the document was read, so they are taken over here and the
    // comparison below covers the other fields.
    end.lineNo = stepped.lineNo;
    end.savedPos = stepped.savedPos;
    EXPECT_EQ(saveText(parts.back().save), saveText(end.bytes()));

    // Restores to recorded positions, in random order, each read on in steps to the end.
    std::mt19937 rng(layout.seed);
    for (int round = 0; round < 8; ++round) {
      const size_t k = rng() % parts.size();
      SCOPED_TRACE("restored position " + std::to_string(k));
      steps.s.restore(positions[k]);
      std::vector<Position> again{positions[k]};
      const std::vector<Step> rest = readSteps(steps.s, 1000000, &again);
      // From position k the remaining steps must all come again: of 10 steps, a restore to
      // positions[7] leaves 3.
      ASSERT_EQ(rest.size(), parts.size() - k);
      for (size_t j = 0; j < rest.size(); ++j) {
        // The plain comparison comes first, so the long texts are built only for a step that
        // differs.
        if (rest[j] == parts[k + j] && again[j + 1] == positions[k + j + 1]) continue;
        ASSERT_EQ(stepsText({rest[j]}), stepsText({parts[k + j]})) << "step " << j;
        ASSERT_EQ(saveText(again[j + 1]), saveText(positions[k + j + 1])) << "step " << j;
      }
    }
  }
}

}  // namespace
}  // namespace samna::test
