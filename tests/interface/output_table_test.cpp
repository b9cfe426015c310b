// SPDX-License-Identifier: BSD-2-Clause
// The output routine table: where VwSetSoRtn puts each id, what VwLocalUp resets, and how the
// filter calls what a host installed: with the host's pointer-wide user words, only for the ten
// ids it produces, reading no result but that of a paragraph break.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "documents.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

using Bytes = std::vector<uint8_t>;

VwRoutine dummy() { return reinterpret_cast<VwRoutine>(&SODummy); }

// Erases the type of a function pointer for storage in a slot. It may be called only after a cast
// back to the type it had before.
template <typename Routine>
VwRoutine routine(Routine r) {
  return reinterpret_cast<VwRoutine>(r);
}

// A routine per id that answers its own id, so that a slot shows whose routine it holds.
template <int Id>
int32_t marker() {
  return Id;
}

// The pack expands to marker<0>, marker<1> and so on, so the index in the array is also the number
// the routine answers.
template <size_t... Ids>
std::array<VwRoutine, sizeof...(Ids)> markers(std::index_sequence<Ids...>) {
  return {routine(&marker<static_cast<int>(Ids)>)...};
}

// 66 entries for 65 ids: entry 0 is never installed and lets an id index the array without
// subtracting 1.
const std::array<VwRoutine, 66> kMarker = markers(std::make_index_sequence<66>{});  // by id

// Valid only for slots holding a marker or SODummy, which take no arguments and return int32_t.
int32_t slotAnswer(VwRoutine slot) { return reinterpret_cast<int32_t (*)()>(slot)(); }

// The ids in the order of their SoTable slots.
constexpr std::array<int16_t, 65> kDeclaredOrder = [] {
  std::array<int16_t, 65> order{};
  size_t k = 0;
  for (int16_t id = 1; id <= 13; ++id) order[k++] = id;
  // Ids 1 to 13 fill slots 0 to 12, then 15, 16 and 14 take slots 13, 14 and 15. From id 17 in
  // slot 16 the slot is again id - 1, up to id 65 in slot 64.
  order[k++] = 15;
  order[k++] = 16;
  order[k++] = 14;
  for (int16_t id = 17; id <= 65; ++id) order[k++] = id;
  return order;
}();

// Searches the order instead of computing id - 1, which fails for three ids: 14 gives slot 15, 15
// gives 13 and 16 gives 14.
size_t slotOf(int16_t id) {
  for (size_t k = 0; k < kDeclaredOrder.size(); ++k) {
    if (kDeclaredOrder[k] == id) return k;
  }
  // Reached only for an id outside 1 to 65. Callers use the result as an index or offset without a
  // check, so they must pass ids in that range.
  return SIZE_MAX;
}

Bytes bytesOf(const SamProc *context) {
  const auto *raw = reinterpret_cast<const uint8_t *>(context);
  return Bytes(raw, raw + sizeof(SamProc));
}

// Returns offsets and not a bool, so a failure prints where the images differ. b must be at least
// as long as a; both are whole contexts here.
std::vector<size_t> differences(const Bytes &a, const Bytes &b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) at.push_back(i);
  }
  return at;
}

TEST(VwSetSoRtn, EveryIdHasItsOwnSlotInTheDeclaredOrder) {
  SamProc *context = VwAllocProc();
  // All ids are installed before any slot is checked, so two ids sharing a slot would leave the
  // earlier one's marker overwritten.
  for (int16_t id = 1; id <= 65; ++id) VwSetSoRtn(id, kMarker[id], context);
  for (size_t k = 0; k < kDeclaredOrder.size(); ++k) {
    EXPECT_EQ(context->soTable[k], kMarker[kDeclaredOrder[k]]) << "slot " << k;
    // Calling the slot as well makes a failure print the id whose routine landed there, where the
    // pointer comparison shows only addresses.
    EXPECT_EQ(slotAnswer(context->soTable[k]), kDeclaredOrder[k]) << "slot " << k;
  }
  VwFreeProc(context);
}

TEST(VwSetSoRtn, EachIdChangesOnlyItsOwnSlot) {
  for (int16_t id = 1; id <= 65; ++id) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    SamProc *context = VwAllocProc();
    // The expected image is the fresh block with one entry patched in. For id 14 that is slot 15,
    // 120 bytes into the table with 8-byte pointers.
    Bytes expected = bytesOf(context);
    const VwRoutine installed = kMarker[id];
    std::memcpy(expected.data() + offsetof(SamProc, soTable) + slotOf(id) * sizeof(VwRoutine), &installed,
                sizeof installed);
    VwSetSoRtn(id, installed, context);
    EXPECT_EQ(differences(bytesOf(context), expected), std::vector<size_t>{});
    VwFreeProc(context);
  }
}

TEST(VwSetSoRtn, IdsOutsideOneTo65ChangeNothing) {
  SamProc *context = VwAllocProc();
  for (int16_t id = 1; id <= 65; ++id) VwSetSoRtn(id, kMarker[id], context);
  // The user words lie behind the table, so known values there reveal a write past the last slot.
  VwSetUser(11, 12, context);
  const Bytes before = bytesOf(context);
  // 0 and 66 lie just outside the range, 0x0101 has a low byte of 1, and -65 would be in range if
  // its sign were dropped.
  for (int16_t id : {0, -1, 66, 67, 80, 128, 0x0101, 32767, -32768, -65}) {
    VwSetSoRtn(id, kMarker[1], context);
    // A null routine stands for the dummy, and that replacement must not get round the range check
    // either.
    VwSetSoRtn(id, nullptr, context);
    EXPECT_EQ(differences(before, bytesOf(context)), std::vector<size_t>{}) << "id " << id;
  }
  VwFreeProc(context);
}

TEST(VwSetSoRtn, NullInstallsTheDummy) {
  SamProc *context = VwAllocProc();
  // A new context already holds the dummy everywhere, so markers go in first to make the change
  // visible.
  for (int16_t id = 1; id <= 65; ++id) VwSetSoRtn(id, kMarker[id], context);
  // Covers both ends of the range and ids 13 to 16, around the place where the slots leave numeric
  // order.
  for (int16_t id : {1, 13, 14, 15, 16, 26, 65}) {
    VwSetSoRtn(id, nullptr, context);
    EXPECT_EQ(context->soTable[slotOf(id)], dummy()) << "id " << id;
  }
  // An id left out of the loop keeps its routine, so null resets one slot and not the table.
  EXPECT_EQ(context->soTable[slotOf(2)], kMarker[2]);
  VwFreeProc(context);
}

TEST(VwLocalUp, WrapsTheFileAndResetsEveryRoutineButNotTheUserWordsOrData) {
  host::MemoryFile memory(Bytes(100, 7));
  SamProc *context = VwAllocProc();
  auto *raw = reinterpret_cast<uint8_t *>(context);
  for (size_t i = 0; i < sizeof(SamData); ++i) raw[i] = static_cast<uint8_t>(i * 11 + 1);
  for (int16_t id = 1; id <= 65; ++id) VwSetSoRtn(id, kMarker[id], context);
  // Gives a value with the high bits set, which would change if the word were stored at less than
  // pointer width.
  const VwUser user2 = ~VwUser{0} - 5;
  VwSetUser(reinterpret_cast<VwUser>(&memory), user2, context);
  Bytes expected = bytesOf(context);
  // Only the table part of the expected image is replaced; data area and user words keep the bytes
  // they had before VwLocalUp.
  for (int k = 0; k < kSoTableSize; ++k) {
    const VwRoutine d = dummy();
    std::memcpy(expected.data() + offsetof(SamProc, soTable) + k * sizeof(VwRoutine), &d, sizeof d);
  }

  // A recognisable non-null value, so the two assertions after the call prove that VwLocalUp
  // stored a pointer of its own.
  CharFile *charFile = reinterpret_cast<CharFile *>(uintptr_t{0x5E5E});
  VwLocalUp(memory.file(), &charFile, context);
  ASSERT_NE(charFile, nullptr);
  ASSERT_NE(charFile, reinterpret_cast<CharFile *>(uintptr_t{0x5E5E}));
  EXPECT_EQ(differences(bytesOf(context), expected), std::vector<size_t>{});
  EXPECT_EQ(charFile->blockFile, memory.file());
  EXPECT_EQ(VwCharTell(charFile), 0u);

  BlockFile *back = nullptr;
  VwLocalDown(charFile, &back, nullptr);  // the context is not needed
  EXPECT_EQ(back, memory.file());
  EXPECT_EQ(memory.counts.closes, 0u);  // handed back open
  VwFreeProc(context);
}

TEST(VwLocalDown, NullCharFileStoresNull) {
  SamProc *context = VwAllocProc();
  host::MemoryFile memory;
  // Starts out non-null, so the null found afterwards can only have been stored by VwLocalDown.
  BlockFile *back = memory.file();
  VwLocalDown(nullptr, &back, context);
  EXPECT_EQ(back, nullptr);
  VwFreeProc(context);
}

// A host that records every output call and checks the user words on each.
constexpr VwUser kUser2 = static_cast<VwUser>(UINT64_C(0xC3D2E1F0A5968778) & UINTPTR_MAX);

// The address of this object travels through the filter as the first user word, which is how the
// plain functions below find their state.
struct Host {
  std::vector<int32_t> ids;
  std::string text;  // characters, '\n' at each paragraph break
  std::vector<std::array<uint8_t, 12>> stops;
  int wrongUser = 0;
  int ends = 0;
  int32_t breakAnswer = 0;  // for SoBreak, both kinds
  int32_t otherAnswer = 0;  // for every other routine
};

// Common entry of the output routines: finds the Host through user1, checks user2 and logs the id.
// A wrong user2 is counted instead of reported at once, so tests make one check at the end.
Host &note(int32_t id, VwUser user1, VwUser user2) {
  Host &host = *reinterpret_cast<Host *>(user1);
  if (user2 != kUser2) ++host.wrongUser;
  host.ids.push_back(id);
  return host;
}

int32_t onChar(int32_t ch, VwUser u1, VwUser u2) {
  Host &h = note(SO_CHAR, u1, u2);
  h.text += static_cast<char>(ch);
  return h.otherAnswer;
}
// The parameter lists must match the SoSpecialRtn, SoAttrRtn and other types, because the filter
// calls the slots through those.
int32_t onSpecial(int32_t, int32_t, VwUser u1, VwUser u2) { return note(SO_SPECIAL, u1, u2).otherAnswer; }
int32_t onAttr(int32_t, int32_t, VwUser u1, VwUser u2) { return note(SO_ATTR, u1, u2).otherAnswer; }
int32_t onIndents(int32_t, int32_t, int32_t, VwUser u1, VwUser u2) { return note(SO_INDENTS, u1, u2).otherAnswer; }
int32_t onTabsBegin(VwUser u1, VwUser u2) { return note(SO_TABS_BEGIN, u1, u2).otherAnswer; }
int32_t onTabsEnd(VwUser u1, VwUser u2) { return note(SO_TABS_END, u1, u2).otherAnswer; }
int32_t onTab(const SoTabStop *stop, VwUser u1, VwUser u2) {
  Host &h = note(SO_TAB, u1, u2);
  std::array<uint8_t, 12> bytes{};
  // The bytes are copied during the call, so nothing depends on the stop staying valid after the
  // routine returns.
  std::memcpy(bytes.data(), stop, sizeof bytes);
  h.stops.push_back(bytes);
  return h.otherAnswer;
}
int32_t onMargins(int32_t, int32_t, VwUser u1, VwUser u2) { return note(SO_MARGINS, u1, u2).otherAnswer; }
// Has an answer of its own, apart from otherAnswer, so a test can vary what breaks return while
// other routines return something else.
int32_t onBreak(int32_t kind, int32_t, VwUser u1, VwUser u2) {
  Host &h = note(SO_BREAK, u1, u2);
  if (kind == SO_BREAK_PARAGRAPH) h.text += '\n';
  if (kind == SO_BREAK_DOCUMENT) ++h.ends;
  return h.breakAnswer;
}
int32_t onSection(int32_t, VwUser u1, VwUser u2) { return note(SO_SECTION, u1, u2).otherAnswer; }

// Serves twice: it selects the ids that get no trap, and it is the exact set a full reading is
// expected to call.
const std::set<int32_t> kCalledIds = {SO_CHAR,     SO_SPECIAL, SO_ATTR,    SO_INDENTS, SO_TABS_BEGIN,
                                      SO_TABS_END, SO_TAB,     SO_MARGINS, SO_BREAK,   SO_SECTION};

// A routine for an id the filter never calls.
template <int Id>
int32_t trap() {
  // Records a failure without ending the test, so one run lists every unexpected id.
  ADD_FAILURE() << "output routine " << Id << " called";
  return 0;
}

template <size_t... Ids>
std::array<VwRoutine, sizeof...(Ids)> traps(std::index_sequence<Ids...>) {
  return {routine(&trap<static_cast<int>(Ids)>)...};
}

const std::array<VwRoutine, 66> kTrap = traps(std::make_index_sequence<66>{});  // by id

// A document read through the filter by a Host, with the routines of `ids` installed.
class Reading {
 public:
  Reading(Bytes file, const std::set<int32_t> &ids) : memory_(std::move(file)) {
    context = VwAllocProc();
    // Must come before any routine is installed, because VwLocalUp sets the whole table back to
    // the dummy.
    VwLocalUp(memory_.file(), &charFile_, context);
    VwSetUser(reinterpret_cast<VwUser>(&host), kUser2, context);
    for (int16_t id = 1; id <= 65; ++id) {
      // Traps go on the 55 ids outside kCalledIds, whatever `ids` holds.
      if (!kCalledIds.count(id)) VwSetSoRtn(id, kTrap[id], context);
    }
    const std::pair<int16_t, VwRoutine> routines[] = {
        {SO_CHAR, routine(&onChar)},       {SO_SPECIAL, routine(&onSpecial)},      {SO_ATTR, routine(&onAttr)},
        {SO_INDENTS, routine(&onIndents)}, {SO_TABS_BEGIN, routine(&onTabsBegin)}, {SO_TABS_END, routine(&onTabsEnd)},
        {SO_TAB, routine(&onTab)},         {SO_MARGINS, routine(&onMargins)},      {SO_BREAK, routine(&onBreak)},
        {SO_SECTION, routine(&onSection)}};
    for (const auto &[id, r] : routines) {
      // One of the ten ids missing from `ids` keeps the dummy: with {SO_CHAR} the other nine calls
      // go to SODummy and are answered 0.
      if (ids.count(id)) VwSetSoRtn(id, r, context);
    }
  }
  // VwLocalDown releases the CharFile, so the stream is closed before it and the context freed
  // last. memory_ is destroyed after this body and so outlives them all.
  ~Reading() {
    BlockFile *file = nullptr;
    VwStreamClose(charFile_, context);
    VwLocalDown(charFile_, &file, context);
    VwFreeProc(context);
  }
  // The context holds the address of `host`, so a copy would go on reporting to the original and
  // both would free the same context.
  Reading(const Reading &) = delete;
  Reading &operator=(const Reading &) = delete;

  int32_t open() {
    FileInfo info{};
    const int32_t result = VwStreamOpen(charFile_, 0, 0, &info, context);
    // The section call stands between open and the first read; its result is checked here, while
    // the open's result goes to the caller.
    EXPECT_EQ(VwStreamSection(charFile_, context), 0);
    return result;
  }
  int32_t read() { return VwStreamRead(charFile_, context); }

  // Read calls until the document has ended, at most `limit`; every one must give 0.
  int readToEnd(int limit = 20) {
    int calls = 0;
    // The document break raises host.ends, so this works only with SO_BREAK installed; otherwise
    // it runs to `limit`, which also bounds a read that never finishes.
    while (host.ends == 0 && calls < limit) {
      EXPECT_EQ(read(), 0);
      ++calls;
    }
    return calls;
  }

  Host host;
  SamProc *context = nullptr;

 private:
  host::MemoryFile memory_;
  CharFile *charFile_ = nullptr;
};

// A document that makes the filter call all ten routines: a ruler with margins and two kinds of
// tab stop, an attribute, a special character and paragraph breaks.
Bytes everyCallDocument() {
  writer::Records records;
  records.bodyStart()
      .ruler(writer::RulerRecord::identity({writer::RulerEntry::margins(10, 70, {{'T', 20}, {'N', 40}})}))
      .text("A#b", 0x40, 1)
      .text("c\x11", 0, 1)
      .end();
  return document(records);
}

// Copies in native byte order, as the fields lie in memory, without needing alignment at `at`.
template <typename T>
void put(std::array<uint8_t, 12> &bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::array<uint8_t, 12> stopBytes(uint16_t type, uint16_t alignChar, uint32_t position) {
  // Bytes 4 to 7, the leader and unused fields, stay zero and are compared too, so the filter must
  // clear them.
  std::array<uint8_t, 12> bytes{};
  put(bytes, 0, type);
  put(bytes, 2, alignChar);
  put(bytes, 8, position);
  return bytes;
}

TEST(OutputCalls, OnlyTheTenIdsAreCalledAndEachGetsThePointerWideUserWords) {
  Reading r(everyCallDocument(), kCalledIds);
  ASSERT_EQ(r.open(), 0);
  // Breaks are answered 0 by default, so one call runs from the first ruler to the document break.
  EXPECT_EQ(r.readToEnd(), 1);
  EXPECT_EQ(r.host.wrongUser, 0);
  EXPECT_EQ(std::set<int32_t>(r.host.ids.begin(), r.host.ids.end()), kCalledIds);
  EXPECT_EQ(std::count(r.host.ids.begin(), r.host.ids.end(), SO_SECTION), 1);
  // The '#' is missing because onSpecial adds nothing to the text, and the space between b and c
  // comes from the filter where the two lines join.
  EXPECT_EQ(r.host.text, "Ab c\n");
}

TEST(OutputCalls, SoTabGetsTheTwelveBytesOfEachStop) {
  Reading r(everyCallDocument(), kCalledIds);
  ASSERT_EQ(r.open(), 0);
  r.readToEnd();
  // Ruler positions arrive multiplied by 144: 20 becomes 2880 and 40 becomes 5760.
  const auto plain = stopBytes(SO_TAB_PLAIN, 0, 20 * 144);
  const auto aligned = stopBytes(SO_TAB_ALIGNED, '.', 40 * 144);
  // Both lines select the ruler, so its list is announced twice.
  EXPECT_EQ(r.host.stops, (std::vector<std::array<uint8_t, 12>>{plain, aligned, plain, aligned}));
}

TEST(OutputCalls, TheOpenKeepsTheInstalledRoutinesAndUserWords) {
  Reading r(everyCallDocument(), kCalledIds);
  const Bytes before = bytesOf(r.context);
  ASSERT_EQ(r.open(), 0);
  const Bytes after = bytesOf(r.context);
  // The range runs from the table to the end of the second user word. The data area before it is
  // left out, since opening may change it.
  const auto from = static_cast<std::ptrdiff_t>(offsetof(SamProc, soTable));
  const auto to = static_cast<std::ptrdiff_t>(offsetof(SamProc, user2) + sizeof(VwUser));
  EXPECT_TRUE(std::equal(before.begin() + from, before.begin() + to, after.begin() + from));
}

Bytes threeParagraphs() {
  writer::Records records;
  records.bodyStart().text("one\x11").pairs("two\x11").text("three\x11").end();
  return document(records);
}

TEST(OutputCalls, OnlyAParagraphBreakAnsweredWithOneStopsTheRead) {
  struct AnswerCase {
    int32_t answer;
    int calls;  // read calls to the end of the document
  };
  // 257 and 0x10001 have a low byte, or a low half, of 1.
  const AnswerCase cases[] = {{0, 1}, {1, 4}, {2, 1}, {-1, 1}, {257, 1}, {0x10001, 1}, {INT32_MIN + 1, 1}};
  for (const AnswerCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "SoBreak answers " << c.answer);
    Reading r(threeParagraphs(), kCalledIds);
    r.host.breakAnswer = c.answer;
    r.host.otherAnswer = 1;  // ignored wherever it comes from
    ASSERT_EQ(r.open(), 0);
    EXPECT_EQ(r.readToEnd(), c.calls);
    // The text is the same for every answer: stopping divides the reading among calls but loses
    // and repeats nothing.
    EXPECT_EQ(r.host.text, "one\ntwo\nthree\n");
    EXPECT_EQ(r.host.ends, 1);
  }
}

TEST(OutputCalls, WithoutSoBreakTheWholeDocumentComesInOneReadCall) {
  // With onBreak not installed no newline is added and host.ends stays 0, so this test calls read
  // directly instead of readToEnd.
  Reading r(threeParagraphs(), {SO_CHAR});
  ASSERT_EQ(r.open(), 0);
  EXPECT_EQ(r.read(), 0);
  EXPECT_EQ(r.host.text, "onetwothree");
  EXPECT_EQ(r.read(), 0);  // nothing is left
  EXPECT_EQ(r.host.text, "onetwothree");
  EXPECT_EQ(r.host.wrongUser, 0);
}

}  // namespace
}  // namespace samna::test
