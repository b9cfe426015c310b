// SPDX-License-Identifier: BSD-2-Clause
// Damaged documents: writer documents with bytes flipped, cut, inserted and deleted, IndexBlock
// entries replaced, and random positions restored. Every case must come to an end within a
// bounded number of read calls, and every call must keep the promises a host relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "reader_support.h"

namespace samna::test {
namespace {

using namespace reader;
using writer::Bytes;
using Position = std::array<uint8_t, 24>;

using Rng = std::mt19937;

// Builds small random documents, damages them, reads each to its end and holds every read call to
// rules that do not depend on the content. runCase drives one case from its seed: randomRecords
// makes the logical bytes, layOut places them in a file, damage alters it, and a loop of read
// calls follows, with random stops and restored positions. HostCheck judges each call and
// remembers the first failure. Document, damage and positions draw from one generator in turn, so
// adding or moving a draw changes the cases that the seeds stand for.
int pick(Rng &rng, int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
uint8_t byte(Rng &rng) { return static_cast<uint8_t>(rng()); }

// A small document with a little of everything the scanner and the reader meet.
Bytes randomRecords(Rng &rng) {
  writer::Records r;
  if (pick(rng, 4) == 0) r.text("before\x11");
  r.bodyStart();
  if (pick(rng, 2) == 0) {
    writer::RulerRecord ruler;
    // Seven map bytes in eight are 0 to 4, close to the 0 to 5 entries written below; the rest can
    // be any byte, and so can point far past them.
    for (auto &m : ruler.formatMap) m = static_cast<uint8_t>(pick(rng, 8) == 0 ? byte(rng) : pick(rng, 5));
    for (int e = pick(rng, 6); e > 0; --e) {
      writer::RulerEntry entry;
      for (int p = pick(rng, 36); p > 0; --p) {
        const uint8_t codes[] = {'L', 'R', 'N', 'T', 0xFF, 0};
        entry.pairs.push_back({codes[pick(rng, 6)], byte(rng)});
      }
      // The count becomes -2 to 9, so it can be negative or disagree with the pairs that are
      // present.
      if (pick(rng, 8) == 0) entry.count = static_cast<int16_t>(pick(rng, 12) - 2);
      ruler.entries.push_back(entry);
    }
    if (pick(rng, 8) == 0) ruler.length = static_cast<uint16_t>(150 + pick(rng, 40));
    r.ruler(ruler);
  }
  for (int n = 1 + pick(rng, 12); n > 0; --n) {
    // One line in ten has 190 to 309 codes, the others 0 to 39, so empty lines occur too.
    Bytes codes(static_cast<size_t>(pick(rng, 10) == 0 ? 190 + pick(rng, 120) : pick(rng, 40)));
    for (uint8_t &c : codes) {
      const uint8_t common[] = {'a', 'b', ' ', 17, 208, 175, 250, 196, 35, 0xF5};
      c = pick(rng, 3) == 0 ? common[pick(rng, 10)] : byte(rng);
    }
    std::vector<uint8_t> attrs(codes.size());
    for (uint8_t &a : attrs) a = pick(rng, 2) == 0 ? 0 : byte(rng);
    const auto format = static_cast<uint8_t>(pick(rng, 4) == 0 ? byte(rng) : pick(rng, 6));
    switch (pick(rng, 5)) {
      case 0: r.line(pairsLine(codes, attrs, format)); break;
      case 1: {
        writer::TextLine line = textLine(codes, attrs, format);
        for (auto &run : line.runs) {
          // Changing a run after textLine has built the line lets the runs cover fewer or more
          // codes than the text holds.
          if (pick(rng, 4) == 0) run.length = byte(rng);
        }
        // Gives -50 to 349, whatever the real number of codes.
        if (pick(rng, 4) == 0) line.textLength = static_cast<int16_t>(pick(rng, 400) - 50);
        if (pick(rng, 4) == 0) line.length = static_cast<uint16_t>(pick(rng, 600));
        line.tail = Bytes(static_cast<size_t>(pick(rng, 4)), 0xF5);
        r.line(line);
        break;
      }
      case 2:
        r.record(static_cast<uint8_t>(pick(rng, 3) == 0 ? 1 : byte(rng)),
                 Bytes(static_cast<size_t>(pick(rng, 30)), byte(rng)));
        break;
      case 3: r.raw(Bytes(static_cast<size_t>(1 + pick(rng, 6)), byte(rng))); break;
      default: r.line(textLine(codes, attrs, format));
    }
  }
  // One document in five gets no end record, so the reader has to cope with data that just stops.
  if (pick(rng, 5) != 0) r.end();
  return r.bytes();
}

// Out of eight draws, two shuffle the blocks, one builds a chain with one or two blocks listed per
// IndexPage, and five use the plain layout. The "| 1" keeps the shuffle seed from being 0.
Bytes layOut(Rng &rng, const Bytes &logical) {
  switch (pick(rng, 8)) {
    case 0:
    case 1: return writer::pack(logical, {.seed = static_cast<uint32_t>(rng() | 1)}).file;
    case 2:
      return chain(logical, 1 + static_cast<uint32_t>(pick(rng, 2)), static_cast<uint32_t>(rng()), pick(rng, 2) == 0)
          .file;
    default: return writer::pack(logical).file;
  }
}

void damage(Rng &rng, Bytes &file) {
  const int kind = pick(rng, 6);
  // at takes a remainder by the file size, and an earlier round may have cut the file to nothing,
  // so an empty file has to leave here.
  if (file.empty()) return;
  auto at = [&] { return static_cast<size_t>(rng() % file.size()); };
  switch (kind) {
    case 0:  // bytes flipped
      // The mask is 1 to 255 and never 0, as a 0 would leave the byte as it was.
      for (int n = 1 + pick(rng, 8); n > 0; --n) file[at()] ^= static_cast<uint8_t>(1 + pick(rng, 255));
      break;
    case 1:  // cut
      file.resize(at());
      break;
    case 2: {  // bytes inserted
      const size_t where = at();
      Bytes more(static_cast<size_t>(1 + pick(rng, 5)));
      for (uint8_t &b : more) b = pick(rng, 2) == 0 ? 0xF5 : byte(rng);
      file.insert(file.begin() + static_cast<std::ptrdiff_t>(where), more.begin(), more.end());
      break;
    }
    case 3: {  // bytes deleted
      const size_t where = at();
      // Limits the 1 to 5 bytes to what is left, so a deletion at the last byte removes one and
      // the erase range stays inside the file.
      const size_t n = std::min(file.size() - where, static_cast<size_t>(1 + pick(rng, 5)));
      file.erase(file.begin() + static_cast<std::ptrdiff_t>(where),
                 file.begin() + static_cast<std::ptrdiff_t>(where + n));
      break;
    }
    case 4: {  // IndexBlock entries and header words replaced
      // Rounds up so that a partly filled last page can be chosen too; words past the end of the
      // file are skipped below.
      const size_t pages = (file.size() + writer::kPageSize - 1) / writer::kPageSize;
      for (int n = 1 + pick(rng, 10); n > 0; --n) {
        const size_t word = writer::kPageSize * static_cast<size_t>(pick(rng, static_cast<int>(pages))) +
                            2 * static_cast<size_t>(pick(rng, 256));
        if (word + 1 >= file.size()) continue;
        const int16_t values[] = {0, -1, 1, 2, 3, 253, 254, 32767, -32768};
        // Half the values are edge cases, the others run from -3 to 36. They are stored low byte
        // first: -3 becomes 0xFFFD and is written as FD FF.
        const auto v = static_cast<uint16_t>(pick(rng, 2) == 0 ? values[pick(rng, 9)] : pick(rng, 40) - 3);
        file[word] = static_cast<uint8_t>(v & 0xFF);
        file[word + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    }
    default: break;  // undamaged: the positions alone are random
  }
}

// Half the draws, once there is something recorded, reuse a recorded position, and half of those
// get one byte changed. The others start as random bytes, with three fields each brought near a
// plausible range two times in three, so that not all of them are plain noise.
Position randomPosition(Rng &rng, size_t fileSize, const std::vector<Position> &recorded) {
  Position p{};
  if (!recorded.empty() && pick(rng, 2) == 0) {
    p = recorded[static_cast<size_t>(pick(rng, static_cast<int>(recorded.size())))];
    if (pick(rng, 2) == 0) p[static_cast<size_t>(pick(rng, 24))] ^= static_cast<uint8_t>(1 + pick(rng, 255));
    return p;
  }
  for (uint8_t &b : p) b = byte(rng);
  SamSave s{};
  std::memcpy(&s, p.data(), p.size());
  if (pick(rng, 3) != 0) s.savedPos = static_cast<int32_t>(rng() % (fileSize + 1024));
  if (pick(rng, 3) != 0) s.slot = static_cast<int16_t>(pick(rng, 260) - 3);
  // Must follow the change to savedPos, as it makes the two fields agree: 1000 gives 488. A
  // savedPos left random can be negative, and then so is the remainder.
  if (pick(rng, 3) != 0) s.blockOffset = static_cast<int16_t>(s.savedPos % 512);
  std::memcpy(p.data(), &s, p.size());
  return p;
}

// What every read call must give a host, whatever the document.
class HostCheck {
 public:
  std::string failure;

  // Walks the events of one call in order, then compares the save areas from before and after it.
  // answers must hold the replies given during this call alone, because they are matched to its
  // paragraph breaks by index. Once a failure is set, later calls return at once.
  void check(const std::vector<Event> &ev, int32_t result, const std::vector<int32_t> &answers, const Position &before,
             const Position &after) {
    if (!failure.empty()) return;
    if (result != 0 && result != -1) return fail("result " + std::to_string(result));
    // Also guards the indexing below, which uses ev[0] to ev[4] and ev.back() without further
    // tests.
    if (ev.size() < 6) return fail("fewer than six announcements");
    const int32_t order[] = {2, 4, 5, 11, 10};
    for (int i = 0; i < 5; ++i) {
      if (ev[i].id != SO_ATTR || ev[i].args[0] != order[i] || (ev[i].args[1] != 0 && ev[i].args[1] != 1)) {
        return fail("attribute announcement " + std::to_string(i));
      }
      // The opening announcements set the state without comparing it to the last call, since a
      // restore in between may have changed the attributes.
      on_[ev[i].args[0]] = ev[i].args[1] != 0;
    }
    size_t breaks = 0;
    int tabs = -1;  // stops since SoTabsBegin, -1 outside a list
    for (size_t i = 5; i < ev.size(); ++i) {
      const Event &e = ev[i];
      const auto &a = e.args;
      const bool last = i + 1 == ev.size();
      // An open list allows nothing but stops and its end, so a second SO_TABS_BEGIN fails here as
      // well.
      if (tabs >= 0 && e.id != SO_TAB && e.id != SO_TABS_END) return fail("tab list not ended");
      switch (e.id) {
        case SO_CHAR:
          if (a[0] < 0 || a[0] > 255) return fail("character " + std::to_string(a[0]));
          break;
        case SO_SPECIAL:
          if (!((a[0] == 8 && a[1] == 1) || (a[0] == 1 && a[1] == 1) || (a[0] == 6 && a[1] == 1) ||
                (a[0] == 196 && a[1] == 6))) {
            return fail("special pair");
          }
          break;
        case SO_ATTR: {
          if (on_.count(a[0]) == 0 || (a[1] != 0 && a[1] != 1)) return fail("attribute code");
          // After the opening, an attribute call has to be a real change; a repeated "on" is a
          // failure.
          if (on_[a[0]] == (a[1] != 0)) return fail("attribute switched to the state it had");
          on_[a[0]] = a[1] != 0;
          break;
        }
        case SO_INDENTS:
          if (a[1] != 0 || !columns(a[0]) || !columns(a[2])) return fail("indents");
          break;
        case SO_MARGINS:
          if (!columns(a[0]) || !columns(a[1])) return fail("margins");
          // last is tested first so that ev[i + 1] exists. Margins 1440 9360, for example, must be
          // followed directly by indents 1440 0 1440.
          if (last || ev[i + 1].id != SO_INDENTS || ev[i + 1].args != std::vector<int64_t>{a[0], 0, a[0]}) {
            return fail("margins without their indents");
          }
          break;
        case SO_TABS_BEGIN: tabs = 0; break;
        case SO_TAB:
          if (tabs < 0 || ++tabs > 30) return fail("tab outside a list or past 30");
          if (!((a[0] == 1 && a[1] == 0) || (a[0] == 4 && a[1] == 46)) || a[2] != 0 || !columns(a[3])) {
            return fail("tab stop");
          }
          break;
        case SO_TABS_END:
          if (tabs < 0) return fail("tab list end without a begin");
          tabs = -1;
          break;
        case SO_BREAK:
          if (a[1] != 0 || (a[0] != SO_BREAK_PARAGRAPH && a[0] != SO_BREAK_DOCUMENT)) return fail("break kind");
          if (a[0] == SO_BREAK_DOCUMENT && (!last || result != 0)) return fail("document end not last");
          if (a[0] == SO_BREAK_PARAGRAPH) {
            if (breaks >= answers.size()) return fail("break without an answer");
            // An answer of 1 has to end the call right there, with this break as the last event
            // and a result of 0.
            if (answers[breaks++] == 1 && (!last || result != 0)) return fail("stop answered but not honoured");
          }
          break;
        default: return fail("unexpected output id " + std::to_string(e.id));
      }
    }
    if (tabs >= 0) return fail("tab list open at the end of the call");
    const Event &end = ev.back();
    const bool stopped =
        end.id == SO_BREAK && end.args[0] == SO_BREAK_PARAGRAPH && !answers.empty() && answers.back() == 1;
    const bool documentEnd = end.id == SO_BREAK && end.args[0] == SO_BREAK_DOCUMENT;
    // A result of 0 needs a reason, either a stop that was answered or the document end, while -1
    // must not follow a document end.
    if (result == 0 && !stopped && !documentEnd) return fail("result 0 without a stop or the end");
    if (result == -1 && documentEnd) return fail("result -1 after the document end");

    // The save area: what a read call never writes, and what it must agree with.
    const Save b = parseSave(before), s = parseSave(after);
    if (s.savedPos != b.savedPos || s.reserved1 != b.reserved1 || s.reserved2 != b.reserved2 ||
        s.unused[0] != b.unused[0] || s.unused[1] != b.unused[1]) {
      return fail("a field no read writes changed");
    }
    // The XOR leaves the bits that differ, and the mask then drops the one bit a read may change.
    if (((s.flags ^ b.flags) & ~kFlagParagraphEnded) != 0) return fail("flag bits other than 2 changed");
    if (s.bodyStarted != b.bodyStarted && s.bodyStarted != 1) return fail("bodyStarted changed to other than 1");
    const std::pair<uint8_t, int> bits[] = {{0x40, 2}, {0x20, 4}, {0x10, 5}, {0x08, 11}, {0x04, 10}};
    uint8_t told = 0;
    // Rebuilds the bits from what the host was told: codes 2 and 11 on give 0x40 | 0x08 = 0x48.
    for (const auto &[bit, code] : bits) told = static_cast<uint8_t>(told | (on_[code] ? bit : 0));
    if ((s.attrBits & 0x7C) != told) return fail("attrBits differ from what the host was told");
    if ((s.attrBits & ~0x7C) != (b.attrBits & ~0x7C)) return fail("attrBits outside the five attributes changed");
  }

 private:
  // Accepts whole columns of 144 twips from 0 to 255: 1440 is column 10 and passes, 1450 does not.
  static bool columns(int64_t twips) { return twips >= 0 && twips <= 255 * 144 && twips % 144 == 0; }
  void fail(const std::string &what) { failure = what; }
  // The keys double as the list of known attribute codes, which check tests with count, so all
  // five must be there from the start.
  std::map<int64_t, bool> on_{{2, false}, {4, false}, {5, false}, {10, false}, {11, false}};
};

struct Outcome {
  std::string trace;  // every call's result and events
  std::string failure;
};

// Reads one damaged document to its end, restoring random positions on the way.
Outcome runCase(uint32_t seed) {
  Rng rng(seed);
  Bytes file = layOut(rng, randomRecords(rng));
  damage(rng, file);
  if (pick(rng, 6) == 0) damage(rng, file);
  // Taken before the file is moved into the session, because randomPosition needs the size later.
  const size_t fileSize = file.size();

  Session s(std::move(file));
  s.open();
  std::vector<int32_t> answers;
  const int answerKind = pick(rng, 3);  // 0: never stop, 1: always stop, 2: at random
  // Answers have a generator of their own, so the number of breaks in a call does not shift the
  // draws made from rng.
  Rng answerRng(seed ^ 0x9E3779B9u);
  s.recorder.breakAnswer = [&](int) {
    const int32_t a = answerKind == 0 ? 0 : answerKind == 1 ? 1 : static_cast<int32_t>(answerRng() % 2);
    answers.push_back(a);
    return a;
  };
  HostCheck check;
  Outcome out;
  std::ostringstream trace;
  std::vector<Position> recorded{s.record()};
  int restores = pick(rng, 4);
  constexpr int kCallLimit = 20000;
  int calls = 0;
  bool afterEndOfData = false;
  for (;;) {
    if (++calls > kCallLimit) {
      out.failure = "no end after " + std::to_string(kCallLimit) + " read calls";
      break;
    }
    s.recorder.clear();
    // Cleared together with the events, as check pairs the two by index.
    answers.clear();
    const Position before = s.save();
    const int32_t result = s.read();
    const std::vector<Event> &ev = s.recorder.events();
    trace << result << '\n' << s.text();
    check.check(ev, result, answers, before, s.save());
    // The call after a -1 may give the six announcements and the document end, seven events in
    // all, and nothing more.
    if (afterEndOfData && (result != 0 || ev.size() != 7 || !s.ended())) {
      check.failure = check.failure.empty() ? "the call after -1 did not end the document at once" : check.failure;
    }
    if (!check.failure.empty()) {
      out.failure = check.failure + " in read call " + std::to_string(calls);
      break;
    }
    afterEndOfData = result == -1;
    if (pick(rng, 3) == 0) recorded.push_back(s.record());
    // A -1 counts as an end for the restore below but not for leaving the loop, so without a
    // restore one more call is made and tested against the rule above.
    const bool ended = s.ended() || result == -1;
    // At an end a restore is certain while any remain, so the reader is also sent back after it
    // has finished; elsewhere the chance is one in eight.
    if (restores > 0 && (ended || pick(rng, 8) == 0)) {
      --restores;
      s.restore(randomPosition(rng, fileSize, recorded));
      // The reader now stands somewhere else, so the rule for the call after -1 no longer applies.
      afterEndOfData = false;
      continue;
    }
    if (s.ended()) break;
  }
  out.trace = trace.str();
  return out;
}

TEST(DamagedDocuments, EveryCaseEndsAndKeepsTheHostsPromises) {
  constexpr uint32_t kCases = 3000;
  int failures = 0;
  for (uint32_t seed = 1; seed <= kCases; ++seed) {
    const Outcome o = runCase(seed);
    if (!o.failure.empty()) {
      ADD_FAILURE() << "case " << seed << ": " << o.failure;
      if (++failures == 10) return;
    }
    // The same damaged document read again gives the same calls.
    if (seed % 50 == 0) {
      EXPECT_TRUE(runCase(seed).trace == o.trace) << "case " << seed << " read twice differs";
    }
  }
}

}  // namespace
}  // namespace samna::test
