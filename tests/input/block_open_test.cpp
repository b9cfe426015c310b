// SPDX-License-Identifier: BSD-2-Clause
// Opening a further file by name: VwBlockOpen's two attempts (the name as given, then its base
// name beside the related file), and VwCharBlockOpen / VwCharBlockClose over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "input/charfile.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

using host::MemoryFile;

// The open routines answer failure with a pointer of all bits set, so a null check would miss it
// and these tests compare with the constants. A reinterpret_cast cannot stand in a constant
// expression, hence const and not constexpr.
BlockFile *const kFailedBlock = reinterpret_cast<BlockFile *>(~uintptr_t{0});
CharFile *const kFailedChar = reinterpret_cast<CharFile *>(~uintptr_t{0});

// One call of a host open, as it arrived.
struct OpenCall {
  int32_t kind;
  std::string what;    // the name (kind 1) or RelatedSpec.name (kind 9)
  BlockFile *related;  // RelatedSpec.related (kind 9)
  bool terminated;     // RelatedSpec.name holds its NUL (kind 9)
  int32_t one;
  // Memberwise, so comparing a call with an expected one checks the kind, the name, the related
  // pointer, the terminator and the last argument together.
  bool operator==(const OpenCall &) const = default;
};

// Lets gtest print the recorded calls readably when a comparison of vectors fails.
std::ostream &operator<<(std::ostream &out, const OpenCall &c) {
  return out << "{kind " << c.kind << " '" << c.what << "' related " << c.related
             << (c.terminated ? "" : " unterminated") << " one " << c.one << "}";
}

// A related file (a MemoryFile given an open slot) and the file its open hands out. The host's
// open is not given the BlockFile it was taken from, so it finds the test through `current`.
class Opener {
 public:
  // The object built last receives the host calls, so only one Opener may be alive at a time. The
  // steps 1 and 3 make the two files differ from byte 1 on; byte 0 is 0 in both.
  Opener() : related(numbered(100, 1)), opened(numbered(3000, 3)) {
    related.file()->open = open;
    current = this;
  }
  ~Opener() { current = nullptr; }
  // `current` holds the address of this object, and the expected calls compare the address of its
  // related file, so it must stay a single object.
  Opener(const Opener &) = delete;
  Opener &operator=(const Opener &) = delete;

  // Adding i / 256 shifts the pattern in each 256-byte run: with step 1, byte 0 is 0 but byte 256
  // is 256 + 1 = 257, stored as 1. A read off by 256 therefore shows.
  static std::vector<uint8_t> numbered(size_t size, int step) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * step + i / 256);
    return bytes;
  }

  // The null related pointer and the true `terminated` are what open records for kind 1, which
  // carries no RelatedSpec. Both helpers expect 1 as the last argument.
  OpenCall byName(const std::string &name) const { return {VW_OPEN_BY_NAME, name, nullptr, true, 1}; }
  OpenCall beside(const std::string &name) { return {VW_OPEN_RELATED, name, related.file(), true, 1}; }

  MemoryFile related;
  MemoryFile opened;
  // Both attempts fail by default; a test sets to 0 just the one it wants to succeed.
  int32_t byNameResult = -1;   // what open answers for kind 1; 0 hands out `opened`
  int32_t relatedResult = -1;  // the same for kind 9
  std::vector<OpenCall> calls;

 private:
  static Opener *current;

  // Records the call whatever the answer, and writes *out only on success. A kind it does not know
  // is recorded with an empty name and refused with -1.
  static int32_t open(BlockFile **out, int32_t kind, const void *what, int32_t one) {
    Opener *o = current;
    OpenCall call{kind, {}, nullptr, true, one};
    int32_t result = -1;
    if (kind == VW_OPEN_BY_NAME) {
      call.what = static_cast<const char *>(what);
      result = o->byNameResult;
    } else if (kind == VW_OPEN_RELATED) {
      const auto *request = static_cast<const RelatedSpec *>(what);
      call.related = request->related;
      // Both searches are bounded by the array, so a name without its NUL is recorded as
      // unterminated and not read past its end.
      call.terminated = std::memchr(request->name, '\0', sizeof request->name) != nullptr;
      call.what.assign(request->name, strnlen(request->name, sizeof request->name));
      result = o->relatedResult;
    }
    o->calls.push_back(call);
    if (result == 0) *out = o->opened.file();
    return result;
  }
};

Opener *Opener::current = nullptr;

// ---- VwBlockOpen -----------------------------------------------------------------------------

TEST(BlockOpen, EmptyNameFailsWithoutCallingTheHost) {
  Opener o;
  // The host would accept the name, so the failure can only come from the empty name being refused
  // before any call.
  o.byNameResult = 0;
  EXPECT_EQ(VwBlockOpen(o.related.file(), "", 0), kFailedBlock);
  EXPECT_TRUE(o.calls.empty());
  EXPECT_EQ(VwBlockOpen(nullptr, "", 0), kFailedBlock);
}

TEST(BlockOpen, NameThatOpensIsNotTriedBesideTheRelatedFile) {
  Opener o;
  o.byNameResult = 0;
  EXPECT_EQ(VwBlockOpen(o.related.file(), "dir/letter.sam", 0), o.opened.file());
  EXPECT_EQ(o.calls, std::vector<OpenCall>{o.byName("dir/letter.sam")});
}

TEST(BlockOpen, BaseNameIsTriedBesideTheRelatedFileWhenTheNameFails) {
  Opener o;
  o.relatedResult = 0;
  EXPECT_EQ(VwBlockOpen(o.related.file(), "dir/letter.sam", 0), o.opened.file());
  EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName("dir/letter.sam"), o.beside("letter.sam")}));
}

TEST(BlockOpen, BothAttemptsFailingGivesAllBitsSetWhateverTheHostAnswered) {
  // Positive and negative answers alike: anything but 0 counts as a failed attempt.
  for (int32_t hostError : {-1, 1, 5, INT32_MIN}) {
    SCOPED_TRACE(hostError);
    Opener o;
    o.byNameResult = hostError;
    o.relatedResult = hostError;
    EXPECT_EQ(VwBlockOpen(o.related.file(), "a/b", 0), kFailedBlock);
    EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName("a/b"), o.beside("b")}));
  }
}

TEST(BlockOpen, ModeIsIgnored) {
  for (int32_t mode : {0, 1, 2, 0xFFFF, -1}) {
    SCOPED_TRACE(mode);
    Opener o;
    // The first attempt still fails, so each mode goes through both calls, and neither the calls
    // nor the result may vary with it.
    o.relatedResult = 0;
    EXPECT_EQ(VwBlockOpen(o.related.file(), "x:y", mode), o.opened.file());
    EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName("x:y"), o.beside("y")}));
  }
}

TEST(BlockOpen, MissingFileOrOpenSlotFails) {
  EXPECT_EQ(VwBlockOpen(nullptr, "name", 0), kFailedBlock);
  MemoryFile plain;  // has no open
  EXPECT_EQ(VwBlockOpen(plain.file(), "name", 0), kFailedBlock);
  EXPECT_EQ(VwBlockOpen(plain.file(), "dir/name", 0), kFailedBlock);
}

struct BaseNameCase {
  const char *name;
  const char *base;
};

void PrintTo(const BaseNameCase &c, std::ostream *out) { *out << '"' << c.name << "\" -> \"" << c.base << '"'; }

class BlockOpenBaseName : public ::testing::TestWithParam<BaseNameCase> {};

// Slash, backslash and colon all separate, and the last one in the text wins whichever it is:
// "a/b\c:d.sam" gives "d.sam". An empty base name is still handed to the host and may open, unlike
// an empty full name.
TEST_P(BlockOpenBaseName, SecondAttemptGetsTheTextAfterTheLastSeparator) {
  Opener o;
  o.relatedResult = 0;
  EXPECT_EQ(VwBlockOpen(o.related.file(), GetParam().name, 0), o.opened.file());
  EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName(GetParam().name), o.beside(GetParam().base)}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, BlockOpenBaseName,
    ::testing::Values(BaseNameCase{"letter.sam", "letter.sam"},  // no separator: passed whole
                      BaseNameCase{"dir/letter.sam", "letter.sam"}, BaseNameCase{"C:\\docs\\letter.sam", "letter.sam"},
                      BaseNameCase{"disk:letter", "letter"}, BaseNameCase{"a/b\\c:d.sam", "d.sam"},
                      BaseNameCase{"a:b\\c/d.sam", "d.sam"},
                      BaseNameCase{"a\\b:c\\", ""},  // ends in a separator: empty base name
                      BaseNameCase{"dir/", ""},
                      // A separator in the first position is stepped past like any other.
                      BaseNameCase{"/letter.sam", "letter.sam"}, BaseNameCase{"\\letter.sam", "letter.sam"},
                      BaseNameCase{":letter.sam", "letter.sam"}, BaseNameCase{"/", ""}, BaseNameCase{"//x", "x"},
                      BaseNameCase{"x.y.z", "x.y.z"}, BaseNameCase{"..", ".."}, BaseNameCase{"a/..", ".."}));

TEST(BlockOpen, BaseNameOf255CharactersFitsTheRelatedSpec) {
  const std::string base(255, 'n');
  // The limit is on the base name alone: the third name is 300 + 1 + 255 = 556 characters long and
  // still gets its second attempt, with the NUL in place.
  for (const std::string &name : {base, "dir/" + base, std::string(300, 'd') + "\\" + base}) {
    Opener o;
    o.relatedResult = 0;
    EXPECT_EQ(VwBlockOpen(o.related.file(), name.c_str(), 0), o.opened.file());
    EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName(name), o.beside(base)}));
  }
}

TEST(BlockOpen, LongNameWithAShortBaseNameIsTriedBeside) {
  const std::string name = std::string(400, 'd') + "/short";
  Opener o;
  o.relatedResult = 0;
  EXPECT_EQ(VwBlockOpen(o.related.file(), name.c_str(), 0), o.opened.file());
  EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName(name), o.beside("short")}));
}

// Never shortened into the name of some other file: no second attempt at all.
TEST(BlockOpen, BaseNameOver255CharactersFailsAfterTheFirstAttempt) {
  const std::string base(256, 'n');
  for (const std::string &name : {base, "dir/" + base, "dir/" + std::string(1000, 'n')}) {
    Opener o;
    // A second attempt would succeed here, so the failure and the single recorded call both show
    // that none was made.
    o.relatedResult = 0;
    EXPECT_EQ(VwBlockOpen(o.related.file(), name.c_str(), 0), kFailedBlock);
    EXPECT_EQ(o.calls, std::vector<OpenCall>{o.byName(name)});
  }
}

// ---- VwCharBlockOpen and VwCharBlockClose ---------------------------------------------------

struct CharOver {
  // Holds a CharFile for one scope. Declare it after the file it stands on: destruction runs in
  // reverse order, so the CharFile is released while that file still exists.
  explicit CharOver(BlockFile *file) : f(VwBlockToChar(file)) {}
  ~CharOver() { VwCharToBlock(f); }
  // A copy would release the same CharFile twice.
  CharOver(const CharOver &) = delete;
  CharOver &operator=(const CharOver &) = delete;
  CharFile *f;
};

TEST(CharBlockOpen, OpensThroughTheCharFilesBlockFileAndReadsTheNewFileFromByteZero) {
  Opener o;
  o.relatedResult = 0;
  CharOver doc(o.related.file());
  // This first byte fills the document's buffer, which the later checks rely on to see that
  // opening another file leaves it alone.
  ASSERT_EQ(VwCharGet(doc.f), o.related.bytes()[0]);
  // Reading from here would give 1000 * 3 + 1000 / 256 = 3003, stored as 187, where byte zero
  // holds 0.
  o.opened.position = 1000;

  CharFile *other = VwCharBlockOpen(doc.f, "x/y.sam", 7);
  ASSERT_NE(other, kFailedChar);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(o.calls, (std::vector<OpenCall>{o.byName("x/y.sam"), o.beside("y.sam")}));
  EXPECT_EQ(other->blockFile, o.opened.file());
  // Opening reads nothing; the buffer is empty until the first byte is asked for.
  EXPECT_EQ(other->avail, 0);
  EXPECT_EQ(other->filled, 0u);
  EXPECT_EQ(other->base, 0u);
  EXPECT_EQ(VwCharGet(other), o.opened.bytes()[0]);
  EXPECT_EQ(o.opened.counts.seeks, 1u);  // put back from 1000 to 0
  EXPECT_EQ(VwCharTell(other), 1u);

  // The document's CharFile goes on untouched.
  EXPECT_EQ(VwCharGet(doc.f), o.related.bytes()[1]);
  // All 100 bytes came with the first refill, so the second byte needs no further read.
  EXPECT_EQ(o.related.counts.reads, 1u);

  EXPECT_EQ(VwCharBlockClose(other), 0);
  // Closing reaches the opened file only; the related file stays open and the document reads on.
  EXPECT_EQ(o.opened.counts.closes, 1u);
  EXPECT_EQ(o.related.counts.closes, 0u);
  EXPECT_EQ(VwCharGet(doc.f), o.related.bytes()[2]);
}

TEST(CharBlockOpen, FailsWhenNeitherAttemptOpens) {
  Opener o;
  CharOver doc(o.related.file());
  EXPECT_EQ(VwCharBlockOpen(doc.f, "x/y.sam", 0), kFailedChar);
  EXPECT_EQ(o.calls.size(), 2u);
  EXPECT_EQ(VwCharBlockOpen(doc.f, "", 0), kFailedChar);
  // Still 2 from the call before: the empty name adds none.
  EXPECT_EQ(o.calls.size(), 2u);
  EXPECT_EQ(o.opened.counts.closes, 0u);
}

TEST(CharBlockOpen, FailsOverAFileWithoutOpen) {
  MemoryFile plain(std::vector<uint8_t>(10, 1));
  CharOver doc(plain.file());
  EXPECT_EQ(VwCharBlockOpen(doc.f, "name", 0), kFailedChar);
  // A CharFile can stand over a null BlockFile, and opening through it fails in the same way as
  // over a file with no open slot.
  CharOver nothing(nullptr);
  EXPECT_EQ(VwCharBlockOpen(nothing.f, "name", 0), kFailedChar);
}

}  // namespace
}  // namespace samna::test
