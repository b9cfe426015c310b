// SPDX-License-Identifier: BSD-2-Clause
// Reading in steps and returning to recorded positions: the host stops the reader at every
// paragraph end, records the position after each call, and restores positions in any order, on
// the IndexPage loaded and on others.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;
using Position = std::array<uint8_t, 24>;

// Some 40 paragraphs of one to three lines in both variants, with rulers, attributes, leading
// indent codes and specials.
writer::Records mediumDocument(int paragraphs = 40) {
  writer::Records records;
  records.bodyStart().ruler(writer::RulerRecord::identity({
      writer::RulerEntry::margins(10, 65, {{'T', 20}, {'N', 40}}),
      writer::RulerEntry::margins(5, 70),
      writer::RulerEntry::margins(0, 75, {{'T', 8}}),
  }));
  const uint8_t attrs[] = {0x00, 0x40, 0x20, 0x00, 0x48, 0x01, 0x10, 0x80, 0x04};
  const std::string words = "the quick brown fox jumps over the lazy dog #\x1a\xf9 0123456789 ";
  for (int p = 0; p < paragraphs; ++p) {
    const int lines = 1 + p % 3;
    for (int l = 0; l < lines; ++l) {
      Bytes codes;
      if (l == 0 && p % 4 == 0) codes = {0xFA, 0xFA};
      if (l == lines - 1 && p % 5 == 0) codes.push_back(0xAF);
      const size_t length = 30 + static_cast<size_t>(p * 37 + l * 11) % 120;
      for (size_t i = 0; i < length; ++i)
        codes.push_back(static_cast<uint8_t>(words[(i + static_cast<size_t>(p)) % words.size()]));
      if (p % 7 == 3 && l == 0) codes.push_back(0xC4);
      if (l == lines - 1) codes.push_back(17);
      std::vector<uint8_t> a;
      for (size_t i = 0; i < codes.size(); ++i) a.push_back(attrs[(static_cast<size_t>(p) + i / 9) % std::size(attrs)]);
      addLine(records, (p + l) % 2 == 0 ? Variant::kText : Variant::kPairs, codes, a,
              static_cast<uint8_t>((p + l) % 4));
    }
  }
  records.end();
  return records;
}

struct Layout {
  const char *name;
  Chain (*make)(const Bytes &logical);
};

Chain packed(const writer::Packed &p) { return {p.file, p.blocks, p.pages}; }

const Layout kLayouts[] = {
    {"one IndexPage in file order", [](const Bytes &l) { return packed(writer::pack(l)); }},
    {"one IndexPage shuffled, empty entries between",
     [](const Bytes &l) { return packed(writer::pack(l, {.seed = 5, .emptyEvery = 2})); }},
    {"one IndexPage descending", [](const Bytes &l) { return packed(writer::pack(l, {.descending = true})); }},
    {"one block listed per IndexPage", [](const Bytes &l) { return chain(l, 1); }},
    {"two blocks per IndexPage, shuffled, empty entries between", [](const Bytes &l) { return chain(l, 2, 11, true); }},
    {"five blocks per IndexPage, shuffled", [](const Bytes &l) { return chain(l, 5, 3); }},
};

int lineCount(int paragraphs) {
  int lines = 0;
  for (int p = 0; p < paragraphs; ++p) lines += 1 + p % 3;
  return lines;
}

// The layouts hold the document's stream and nothing else.
TEST(Positions, LayoutsReadBackTheirStream) {
  const writer::Records records = mediumDocument();
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Chain c = layout.make(records.bytes());
    Session s(c.file);
    s.open();
    const std::vector<int32_t> bytes = s.bytes(records.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), records.bytes().begin()));
    if (std::string(layout.name).find("per IndexPage") != std::string::npos) {
      EXPECT_GT(c.pages, 3u);
    }
  }
}

std::vector<Event> oneCall(const Bytes &file) {
  Opened o(file);
  EXPECT_EQ(o.read(), 0);
  EXPECT_TRUE(o.s.ended());
  EXPECT_EQ(parseSave(o.s.save()).lineNo, lineCount(40));
  return o.s.recorder.events();
}

TEST(Positions, StepsGiveTheCallsOfOneRead) {
  const writer::Records records = mediumDocument();
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Bytes file = layout.make(records.bytes()).file;
    const std::vector<Event> whole = oneCall(file);

    Opened o(file);
    o.answer([](int) { return 1; });
    const std::vector<Step> steps = readSteps(o.s);
    ASSERT_EQ(steps.size(), 41u);
    std::vector<Event> joined;
    uint8_t attrBits = 0, leftIndent = 0, firstIndent = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(k);
      const Step &step = steps[k];
      EXPECT_EQ(step.result, 0);
      // Each call announces the attributes and indents that the previous one left in force.
      const std::vector<Event> opening(step.events.begin(),
                                       step.events.begin() + std::min<size_t>(6, step.events.size()));
      EXPECT_EQ(eventText(opening), Calls().start(attrBits, leftIndent, firstIndent).str());
      const Event last{SO_BREAK, {k + 1 < steps.size() ? SO_BREAK_PARAGRAPH : SO_BREAK_DOCUMENT, 0}};
      EXPECT_EQ(eventText({step.events.back()}), eventText({last}));
      const std::vector<Event> b = body(step.events);
      joined.insert(joined.end(), b.begin(), b.end());
      const Save save = parseSave(step.save);
      attrBits = save.attrBits;
      leftIndent = save.leftIndent;
      firstIndent = save.firstIndent;
    }
    EXPECT_EQ(firstDifference(joined, body(whole)), "");
    // Every stopped line goes uncounted.
    EXPECT_EQ(parseSave(steps.back().save).lineNo, lineCount(40) - 40);
  }
}

// Each recorded position, restored in any order, gives again the calls, save areas and
// positions that followed it the first time.
TEST(Positions, RestoreEveryRecordedPosition) {
  const writer::Records records = mediumDocument();
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    Opened o(layout.make(records.bytes()).file);
    o.answer([](int) { return 1; });
    std::vector<Position> positions{o.s.record()};
    const std::vector<Step> steps = readSteps(o.s, 100000, &positions);
    ASSERT_EQ(positions.size(), steps.size() + 1);

    std::vector<size_t> order(steps.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = order.size() - 1 - k;  // backwards first
    std::vector<size_t> shuffled = order;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    order.insert(order.end(), shuffled.begin(), shuffled.begin() + 12);  // then jumps both ways
    for (size_t k : order) {
      SCOPED_TRACE("restored position " + std::to_string(k));
      o.s.restore(positions[k]);
      std::vector<Position> again{o.s.save()};
      const std::vector<Step> rest = readSteps(o.s, 100000, &again);
      ASSERT_EQ(rest.size(), steps.size() - k);
      for (size_t j = 0; j < rest.size(); ++j) {
        if (rest[j] == steps[k + j] && again[j + 1] == positions[k + j + 1]) continue;
        ASSERT_EQ(stepsText({rest[j]}), stepsText({steps[k + j]})) << "step " << j;
        ASSERT_EQ(saveText(again[j + 1]), saveText(positions[k + j + 1])) << "step " << j;
      }
    }
  }
}

// A restored position read on in one call gives what the steps from there gave.
TEST(Positions, RestoreAndReadOnInOneCall) {
  const writer::Records records = mediumDocument();
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    Opened o(layout.make(records.bytes()).file);
    int stopAt = 1000;
    o.answer([&stopAt](int) { return stopAt-- > 0 ? 1 : 0; });
    std::vector<Position> positions{o.s.record()};
    const std::vector<Step> steps = readSteps(o.s, 100000, &positions);
    for (size_t k : {size_t{0}, size_t{7}, size_t{23}, steps.size() - 2, steps.size() - 1}) {
      SCOPED_TRACE(k);
      std::vector<Event> expected;
      for (size_t j = k; j < steps.size(); ++j) {
        const std::vector<Event> b = body(steps[j].events);
        expected.insert(expected.end(), b.begin(), b.end());
      }
      o.s.restore(positions[k]);
      stopAt = 0;
      o.clear();
      EXPECT_EQ(o.read(), 0);
      EXPECT_EQ(firstDifference(body(o.s.recorder.events()), expected), "");
      EXPECT_TRUE(o.s.ended());
    }
  }
}

// A stop whose last byte completes a data block: the position recorded there is the start of
// the next block of the stream, after a step to the next IndexPage when the page is used up.
TEST(Positions, StopAtTheEndOfABlock) {
  struct Case {
    const char *name;
    size_t stop;  // logical offset just after the stop
    Chain (*make)(const Bytes &logical);
    int16_t slot;
  };
  const Case cases[] = {
      {"to the next listed block", 512, [](const Bytes &l) { return packed(writer::pack(l, {.seed = 9})); }, 2},
      {"to the block after the last listed one", 512, [](const Bytes &l) { return chain(l, 1); }, 253},
      {"from there to the next IndexPage", 1024, [](const Bytes &l) { return chain(l, 1); }, 1},
      {"from a full IndexPage to the next", 253 * 512, [](const Bytes &l) { return packed(writer::pack(l)); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    writer::Records records;
    records.bodyStart().raw(Bytes(c.stop - 4 - 24, 0x00)).pairs("ab\x11");
    records.text("cd\x11", 0x40).text("ef\x11").end().raw(Bytes(1024, 0x00));  // more blocks to come
    const Chain layout = c.make(records.bytes());
    Opened o(layout.file);
    o.answer([](int) { return 1; });
    ASSERT_EQ(o.read(), 0);
    const Position atEnd = o.s.record();
    Save expected;
    expected.savedPos = static_cast<int32_t>(layout.blocks[c.stop / 512] * writer::kBlockSize);
    expected.slot = c.slot;
    EXPECT_EQ(saveText(atEnd), saveText(expected.bytes()));

    std::vector<Position> positions{atEnd};
    const std::vector<Step> steps = readSteps(o.s, 100, &positions);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].calls(), Calls().start().attr(2, true).chars("cd").paragraph().str());
    for (int round = 0; round < 2; ++round) {
      o.s.restore(atEnd);
      std::vector<Position> again{atEnd};
      EXPECT_EQ(stepsText(readSteps(o.s, 100, &again)), stepsText(steps));
      EXPECT_EQ(again, positions);
    }
  }
}

// The position of the open, restored after the whole document was read, reads it all again.
TEST(Positions, BackToTheOpen) {
  const writer::Records records = mediumDocument(12);
  for (const Layout &layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    Opened o(layout.make(records.bytes()).file);
    const Position opened = o.s.record();
    ASSERT_EQ(o.read(), 0);
    const std::string first = o.text();
    const std::string save = o.save();
    for (int round = 0; round < 2; ++round) {
      o.s.restore(opened);
      o.clear();
      ASSERT_EQ(o.read(), 0);
      EXPECT_EQ(o.text(), first);
      EXPECT_EQ(o.save(), save);
    }
  }
}

}  // namespace
}  // namespace samna::test
