// SPDX-License-Identifier: BSD-2-Clause
#include "recorder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace samna::test {

// Turns output callbacks into a list of Events, and that list into text. install registers one
// static function per output id and passes the Recorder's own address as the first user word. Each
// callback gets the address back through of, appends its arguments with record and returns 0,
// except that a paragraph break returns what answerBreak gives. eventText then walks the list and
// joins neighbouring printable characters. The Recorder must stay at its address for as long as
// the context can call it.
struct RecorderCalls {
  static Recorder &of(VwUser user1, VwUser user2) {
    auto *r = reinterpret_cast<Recorder *>(user1);
    // A wrong second word is reported as a test failure, but the call is still recorded.
    if (user2 != r->check_) ADD_FAILURE() << "output call without the user words";
    return *r;
  }
  static int32_t soChar(int32_t ch, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_CHAR, {ch});
    return 0;
  }
  static int32_t soSpecial(int32_t a, int32_t b, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_SPECIAL, {a, b});
    return 0;
  }
  static int32_t soAttr(int32_t code, int32_t state, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_ATTR, {code, state});
    return 0;
  }
  static int32_t soIndents(int32_t left, int32_t right, int32_t first, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_INDENTS, {left, right, first});
    return 0;
  }
  static int32_t soTabsBegin(VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_TABS_BEGIN, {});
    return 0;
  }
  static int32_t soTabsEnd(VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_TABS_END, {});
    return 0;
  }
  static int32_t soTab(const SoTabStop *stop, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_TAB, {stop->type, stop->alignChar, stop->leader, stop->position});
    return 0;
  }
  static int32_t soMargins(int32_t left, int32_t right, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_MARGINS, {left, right});
    return 0;
  }
  static int32_t soBreak(int32_t kind, int32_t zero, VwUser u1, VwUser u2) {
    Recorder &r = of(u1, u2);
    r.record(SO_BREAK, {kind, zero});
    return kind == SO_BREAK_PARAGRAPH ? r.answerBreak() : 0;
  }
  static int32_t soSection(int32_t zero, VwUser u1, VwUser u2) {
    of(u1, u2).record(SO_SECTION, {zero});
    return 0;
  }
};

template <typename Routine>
static VwRoutine routine(Routine r) {
  // The routines differ in their parameters, so each is cast to the one type VwSetSoRtn takes. The
  // compiler then no longer checks that a routine fits the id it is registered under.
  return reinterpret_cast<VwRoutine>(r);
}

void Recorder::install(SamProc *context) {
  VwSetUser(reinterpret_cast<VwUser>(this), check_, context);
  VwSetSoRtn(SO_CHAR, routine(&RecorderCalls::soChar), context);
  VwSetSoRtn(SO_SPECIAL, routine(&RecorderCalls::soSpecial), context);
  VwSetSoRtn(SO_ATTR, routine(&RecorderCalls::soAttr), context);
  VwSetSoRtn(SO_INDENTS, routine(&RecorderCalls::soIndents), context);
  VwSetSoRtn(SO_TABS_BEGIN, routine(&RecorderCalls::soTabsBegin), context);
  VwSetSoRtn(SO_TABS_END, routine(&RecorderCalls::soTabsEnd), context);
  VwSetSoRtn(SO_TAB, routine(&RecorderCalls::soTab), context);
  VwSetSoRtn(SO_MARGINS, routine(&RecorderCalls::soMargins), context);
  VwSetSoRtn(SO_BREAK, routine(&RecorderCalls::soBreak), context);
  VwSetSoRtn(SO_SECTION, routine(&RecorderCalls::soSection), context);
}

int32_t Recorder::answerBreak() {
  // The count starts at 0, moves even when breakAnswer is empty, and is not reset by clear.
  const int paragraph = paragraphs_++;
  return breakAnswer ? breakAnswer(paragraph) : 0;
}

namespace {

bool printable(const Event &e) {
  // Quote and backslash are left out so that they cannot be confused with the quoting of a text
  // line; a quote comes out as "char 34".
  return e.id == SO_CHAR && e.args[0] > 32 && e.args[0] < 127 && e.args[0] != '"' && e.args[0] != '\\';
}

bool textLike(const Event &e) { return printable(e) || (e.id == SO_CHAR && e.args[0] == 32); }

const char *name(int32_t id) {
  switch (id) {
    case SO_CHAR: return "char";
    case SO_SPECIAL: return "special";
    case SO_ATTR: return "attr";
    case SO_INDENTS: return "indents";
    case SO_TABS_BEGIN: return "tabs-begin";
    case SO_TABS_END: return "tabs-end";
    case SO_TAB: return "tab";
    case SO_MARGINS: return "margins";
    case SO_BREAK: return "break";
    case SO_SECTION: return "section";
    default: return "?";
  }
}

}  // namespace

std::string eventText(const std::vector<Event> &events) {
  std::ostringstream out;
  // The header has no step because a text run moves i past all its characters, while other events
  // move it by one at the bottom.
  for (size_t i = 0; i < events.size();) {
    const Event &e = events[i];
    if (textLike(e)) {
      // A run of printable characters and spaces, as one quoted text.
      out << "text \"";
      for (; i < events.size() && textLike(events[i]); ++i) out << static_cast<char>(events[i].args[0]);
      out << "\"\n";
      continue;
    }
    out << name(e.id);
    if (e.id == SO_ATTR) {
      out << ' ' << e.args[0] << (e.args[1] != 0 ? " on" : " off");
    } else if (e.id == SO_BREAK) {
      out << ' ' << e.args[0];
      // The second argument appears when it is not 0, so an unusual value shows up in a
      // comparison.
      if (e.args[1] != 0) out << ' ' << e.args[1];
    } else {
      for (int64_t a : e.args) out << ' ' << a;
    }
    out << '\n';
    ++i;
  }
  return out.str();
}

std::string Recorder::text() const { return eventText(events_); }

}  // namespace samna::test
