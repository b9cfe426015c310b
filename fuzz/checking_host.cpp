// SPDX-License-Identifier: BSD-2-Clause
#include "checking_host.h"

#include <algorithm>

namespace samna::fuzz {
namespace {

// Checks the output calls a filter makes and aborts at the first one out of order or out of range.
// Once installed, each static routine packs its arguments into a Call, which passes through onCall
// for checking and then answer for the value the filter gets back. A begin method opens a window
// and clears the recorded calls, whose count tells onCall whether the opening state report is
// still running. The matching end method closes the window and requires that no tab list or margin
// change is left half done.
constexpr int32_t kTwips = 144;
constexpr int64_t kMaxTwips = 255 * kTwips;

// The attribute codes of SoAttr and the bits of attrBits they stand for, in the order in which
// a read call reports the whole state.
constexpr int32_t kReportCodes[] = {SO_ATTR_2, SO_ATTR_4, SO_ATTR_5, SO_ATTR_11, SO_ATTR_10};
// Entry i belongs to kReportCodes[i], so 0x20 speaks for SO_ATTR_4. Both tables must keep five
// entries, because the loops and index tests below use the literal counts 5 and 6.
constexpr uint8_t kReportBits[] = {0x40, 0x20, 0x10, 0x08, 0x04};

// Accepts whole columns from 0 to 255 in twips: 144 and 36720 pass, 100 fails on the remainder and
// 36864 on the range.
bool isColumn(int64_t twips) { return twips >= 0 && twips <= kMaxTwips && twips % kTwips == 0; }

bool isAttrCode(int64_t code) {
  return std::find(std::begin(kReportCodes), std::end(kReportCodes), code) != std::end(kReportCodes);
}

// Codes that the character table never sends as themselves.
bool neverSent(int64_t ch) {
  switch (ch) {
    case 0:
    case 1:
    case 17:
    case 26:
    case 27:
    case 35:
    case 94:
    case 159:
    case 175:
    case 196:
    case 208:
    case 209:
    case 249:
    case 250: return true;
    default: return false;
  }
}

// The two values are judged together: 8 with 1 passes, 8 with 6 does not.
bool isSpecialPair(int64_t a, int64_t b) {
  return (a == 8 && b == 1) || (a == 1 && b == 1) || (a == 6 && b == 1) || (a == 196 && b == 6);
}

// The second word is compared before the first is used as a pointer, so a routine called with the
// wrong user words aborts here.
CheckingHost *hostOf(VwUser user1, VwUser user2) {
  SAMNA_FUZZ_CHECK(user2 == kUser2);
  return reinterpret_cast<CheckingHost *>(user1);
}

}  // namespace

// A friend of CheckingHost because answer is private. The parameter lists must match how the
// filter calls each id, since the cast in install removes the compiler's type check.
struct HostCalls {
  static int32_t call(VwUser u1, VwUser u2, Call c) {
    // Arguments a routine leaves out of its Call are zero, so comparing two Calls never reads
    // unset values.
    CheckingHost *host = hostOf(u1, u2);
    host->onCall(c);
    return host->answer(c);
  }
  static int32_t soChar(int32_t ch, VwUser u1, VwUser u2) { return call(u1, u2, {SO_CHAR, {ch}}); }
  static int32_t soSpecial(int32_t a, int32_t b, VwUser u1, VwUser u2) { return call(u1, u2, {SO_SPECIAL, {a, b}}); }
  static int32_t soAttr(int32_t code, int32_t state, VwUser u1, VwUser u2) {
    return call(u1, u2, {SO_ATTR, {code, state}});
  }
  static int32_t soIndents(int32_t left, int32_t right, int32_t first, VwUser u1, VwUser u2) {
    return call(u1, u2, {SO_INDENTS, {left, right, first}});
  }
  static int32_t soTabsBegin(VwUser u1, VwUser u2) { return call(u1, u2, {SO_TABS_BEGIN, {}}); }
  static int32_t soTabsEnd(VwUser u1, VwUser u2) { return call(u1, u2, {SO_TABS_END, {}}); }
  static int32_t soTab(const SoTabStop *stop, VwUser u1, VwUser u2) {
    SAMNA_FUZZ_CHECK(stop != nullptr);
    // Checked here because Call has room for only the other four fields.
    SAMNA_FUZZ_CHECK(stop->unused == 0);
    return call(u1, u2, {SO_TAB, {stop->type, stop->alignChar, stop->leader, stop->position}});
  }
  static int32_t soMargins(int32_t left, int32_t right, VwUser u1, VwUser u2) {
    return call(u1, u2, {SO_MARGINS, {left, right}});
  }
  static int32_t soBreak(int32_t kind, int32_t zero, VwUser u1, VwUser u2) {
    return call(u1, u2, {SO_BREAK, {kind, zero}});
  }
  static int32_t soSection(int32_t zero, VwUser u1, VwUser u2) { return call(u1, u2, {SO_SECTION, {zero}}); }
};

void CheckingHost::install(SamProc *context) {
  auto put = [context](int16_t id, auto routine) { VwSetSoRtn(id, reinterpret_cast<VwRoutine>(routine), context); };
  put(SO_CHAR, &HostCalls::soChar);
  put(SO_SPECIAL, &HostCalls::soSpecial);
  put(SO_ATTR, &HostCalls::soAttr);
  put(SO_INDENTS, &HostCalls::soIndents);
  put(SO_TABS_BEGIN, &HostCalls::soTabsBegin);
  put(SO_TABS_END, &HostCalls::soTabsEnd);
  put(SO_TAB, &HostCalls::soTab);
  put(SO_MARGINS, &HostCalls::soMargins);
  if (withBreak_) put(SO_BREAK, &HostCalls::soBreak);
  put(SO_SECTION, &HostCalls::soSection);
  // The context holds this object's address, so the host must outlive every call made through the
  // context.
  VwSetUser(reinterpret_cast<VwUser>(this), kUser2, context);
}

void CheckingHost::beginRead(const uint8_t save[24]) {
  SAMNA_FUZZ_CHECK(!inRead_);
  inRead_ = true;
  direct_ = false;
  finished_ = false;
  ended_ = false;
  // Besides dropping old calls, this restarts the index by which onCall recognises the opening
  // report.
  calls_.clear();
  expectedBits_ = save[16];
  expectedFirst_ = save[17];
  expectedLeft_ = save[18];
}

void CheckingHost::endRead(int32_t result) {
  SAMNA_FUZZ_CHECK(inRead_ && !direct_);
  inRead_ = false;
  SAMNA_FUZZ_CHECK(result == 0 || result == -1);
  SAMNA_FUZZ_CHECK(calls_.size() >= 6);  // the attribute report and the indents come first
  SAMNA_FUZZ_CHECK(!inTabs_);
  SAMNA_FUZZ_CHECK(pendingIndents_ < 0);
  // Without SoBreak nothing sets finished_ or ended_, so the result has nothing to be compared
  // with.
  if (!withBreak_) return;
  if (result == 0) {
    SAMNA_FUZZ_CHECK(finished_);  // a stop at a paragraph break, or the document end
  } else {
    SAMNA_FUZZ_CHECK(!ended_);
  }
}

void CheckingHost::beginDirect(uint8_t attrBits) {
  SAMNA_FUZZ_CHECK(!inRead_);
  inRead_ = true;
  direct_ = true;
  finished_ = false;
  calls_.clear();
  // A direct run has no opening report, so the states are seeded here: 0x60 turns on SO_ATTR_2 and
  // SO_ATTR_4 and clears the other three.
  for (size_t i = 0; i < 5; ++i) attrOn_[kReportCodes[i]] = (attrBits & kReportBits[i]) != 0;
}

void CheckingHost::endDirect() {
  SAMNA_FUZZ_CHECK(inRead_ && direct_);
  SAMNA_FUZZ_CHECK(!inTabs_);
  SAMNA_FUZZ_CHECK(pendingIndents_ < 0);
  inRead_ = false;
}

// A read call starts with the state it restores: five SoAttr in a fixed order, then SoIndents.
void CheckingHost::checkPrologue(const Call &c, size_t index) {
  if (index < 5) {
    SAMNA_FUZZ_CHECK(c.id == SO_ATTR && c.args[0] == kReportCodes[index]);
    const bool on = (expectedBits_ & kReportBits[index]) != 0;
    SAMNA_FUZZ_CHECK(c.args[1] == (on ? 1 : 0));
    // Gives checkAttr the starting state against which later switches are judged.
    attrOn_[kReportCodes[index]] = on;
    return;
  }
  SAMNA_FUZZ_CHECK(c.id == SO_INDENTS);
  // Saved left 10 and first 3 must arrive as 1440, 0, 432.
  SAMNA_FUZZ_CHECK(c.args[0] == expectedLeft_ * kTwips && c.args[1] == 0 && c.args[2] == expectedFirst_ * kTwips);
}

// After the report, every SoAttr switches its attribute: the host always knows the state.
void CheckingHost::checkAttr(const Call &c) {
  // Must precede the lookup, because the code is used as an index into the 16 entries of attrOn_.
  SAMNA_FUZZ_CHECK(isAttrCode(c.args[0]));
  SAMNA_FUZZ_CHECK(c.args[1] == 0 || c.args[1] == 1);
  bool &on = attrOn_[c.args[0]];
  SAMNA_FUZZ_CHECK(on != (c.args[1] == 1));
  on = c.args[1] == 1;
}

void CheckingHost::onCall(const Call &c) {
  if (c.id == SO_SECTION) {
    SAMNA_FUZZ_CHECK(!inRead_ && c.args[0] == 0);
    return;
  }
  SAMNA_FUZZ_CHECK(inRead_);
  SAMNA_FUZZ_CHECK(!finished_);  // nothing after a stop or the document end
  const size_t index = calls_.size();
  calls_.push_back(c);
  // The opening report skips the general rules: it may repeat a state already held, which
  // checkAttr would reject.
  if (!direct_ && index < 6) {
    checkPrologue(c, index);
    return;
  }
  // Tested before everything else, so nothing can come between SO_MARGINS and its SO_INDENTS. A
  // left margin of 1440 demands 1440, 0, 1440. The value -1 can mean none because isColumn keeps
  // margins at 0 or above.
  if (pendingIndents_ >= 0) {
    SAMNA_FUZZ_CHECK(c.id == SO_INDENTS && c.args[0] == pendingIndents_ && c.args[1] == 0 &&
                     c.args[2] == pendingIndents_);
    pendingIndents_ = -1;
    return;
  }
  if (inTabs_) SAMNA_FUZZ_CHECK(c.id == SO_TAB || c.id == SO_TABS_END);
  switch (c.id) {
    case SO_CHAR:
      SAMNA_FUZZ_CHECK(c.args[0] >= 0 && c.args[0] <= 255);
      SAMNA_FUZZ_CHECK(!neverSent(c.args[0]));
      break;
    case SO_SPECIAL: SAMNA_FUZZ_CHECK(isSpecialPair(c.args[0], c.args[1])); break;
    case SO_ATTR: checkAttr(c); break;
    case SO_INDENTS:
      SAMNA_FUZZ_CHECK(isColumn(c.args[0]) && c.args[1] == 0);
      // firstIndent and leftIndent are 8-bit columns.
      SAMNA_FUZZ_CHECK(isColumn(c.args[2]));
      break;
    case SO_TABS_BEGIN:
      SAMNA_FUZZ_CHECK(!inTabs_);
      inTabs_ = true;
      tabs_ = 0;
      break;
    case SO_TAB: {
      // Tested before counting, so the 30th tab passes and the 31st aborts.
      SAMNA_FUZZ_CHECK(inTabs_ && tabs_ < 30);
      ++tabs_;
      const bool aligned = c.args[0] == SO_TAB_ALIGNED && c.args[1] == '.';
      const bool plain = c.args[0] == SO_TAB_PLAIN && c.args[1] == 0;
      SAMNA_FUZZ_CHECK(aligned || plain);
      SAMNA_FUZZ_CHECK(c.args[2] == 0 && isColumn(c.args[3]));
      break;
    }
    case SO_TABS_END:
      SAMNA_FUZZ_CHECK(inTabs_);
      inTabs_ = false;
      // Copied only at the end of a list, so lastTabCount keeps the previous total while a new
      // list is open.
      lastTabs_ = tabs_;
      break;
    case SO_MARGINS:
      SAMNA_FUZZ_CHECK(isColumn(c.args[0]) && isColumn(c.args[1]));
      pendingIndents_ = c.args[0];
      break;
    case SO_BREAK:
      SAMNA_FUZZ_CHECK(!direct_);
      SAMNA_FUZZ_CHECK(c.args[1] == 0);
      SAMNA_FUZZ_CHECK(c.args[0] == SO_BREAK_PARAGRAPH || c.args[0] == SO_BREAK_DOCUMENT);
      // The document end finishes the read whatever the host answers. A paragraph break finishes
      // it only when breakAnswer is 1, the same value answer then returns to the filter; with 0,
      // more calls may follow.
      if (c.args[0] == SO_BREAK_DOCUMENT) {
        finished_ = true;
        ended_ = true;
      } else if (breakAnswer == 1) {
        finished_ = true;
      }
      break;
    default: SAMNA_FUZZ_CHECK(false);  // an id the filter never calls
  }
}

int32_t CheckingHost::answer(const Call &c) {
  return c.id == SO_BREAK && c.args[0] == SO_BREAK_PARAGRAPH ? breakAnswer : 0;
}

void printCalls(const char *title, const std::vector<Call> &calls) {
  std::fprintf(stderr, "%s (%zu calls)\n", title, calls.size());
  for (const Call &c : calls) {
    // An id outside the switch prints as "?" with no arguments.
    const char *name = "?";
    int args = 0;
    switch (c.id) {
      case SO_CHAR:
        name = "char";
        args = 1;
        break;
      case SO_SPECIAL:
        name = "special";
        args = 2;
        break;
      case SO_ATTR:
        name = "attr";
        args = 2;
        break;
      case SO_INDENTS:
        name = "indents";
        args = 3;
        break;
      case SO_TABS_BEGIN: name = "tabs-begin"; break;
      case SO_TABS_END: name = "tabs-end"; break;
      case SO_TAB:
        name = "tab";
        args = 4;
        break;
      case SO_MARGINS:
        name = "margins";
        args = 2;
        break;
      case SO_BREAK:
        name = "break";
        args = 1;
        break;
      case SO_SECTION:
        name = "section";
        args = 1;
        break;
    }
    std::fprintf(stderr, "  %s", name);
    for (int i = 0; i < args; ++i) std::fprintf(stderr, " %lld", static_cast<long long>(c.args[i]));
    std::fprintf(stderr, "\n");
  }
}

}  // namespace samna::fuzz
