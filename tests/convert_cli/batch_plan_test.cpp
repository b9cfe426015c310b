// SPDX-License-Identifier: BSD-2-Clause
// Batch planning: output names, and two inputs with one output, decided in sorted order.
#include "batch_plan.h"

#include <gtest/gtest.h>

#include <functional>

namespace samna::cli {
namespace {

// Checks how output names are formed and how planBatch decides what becomes of each input. The
// helpers build the entries and rules in memory, and plan() supplies one screening for each entry
// before it calls planBatch. The result comes back sorted by path, so the tests index it in that
// order and not in the order they passed. Each planned input carries an action, and where it is
// not converted, a reason and an exit code.
TEST(OutputName, ReplacesOrAddsTheExtension) {
  // Only a dot after the first character of the last component starts an extension. So
  // sub/dir.d/memo gains .md, sub/.profile keeps its whole name, and archive.tar.sam loses just
  // .sam. A dot at the very end counts as an empty extension and is not doubled.
  const struct {
    const char *relative, *extension, *expected;
  } cases[] = {
      {"letter.sam", "html", "letter.html"},
      {"notes", "html", "notes.html"},
      {"archive.tar.sam", "txt", "archive.tar.txt"},
      {"sub/dir.d/memo", "md", "sub/dir.d/memo.md"},
      {"sub/.profile", "txt", "sub/.profile.txt"},
      {"sub/memo.", "rtf", "sub/memo.rtf"},
      {"a/b/c.SAM", "txt", "a/b/c.txt"},
  };
  for (const auto &c : cases) EXPECT_EQ(outputName(c.relative, c.extension), c.expected);
}

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(joinPath("out", "a/b.txt"), "out/a/b.txt");
  EXPECT_EQ(joinPath("out/", "b.txt"), "out/b.txt");
  // An empty folder adds no slash, which would turn a relative path into an absolute one.
  EXPECT_EQ(joinPath("", "b.txt"), "b.txt");
  EXPECT_EQ(joinPath("/", "b.txt"), "/b.txt");
}

// Without an inode the identity comes from a hash of the path, so entries with different paths
// count as different files. Tests of one file met twice pass the same inode explicitly.
Entry entry(const char *path, const char *relative, Origin origin = Origin::kWalked, ino_t inode = 0,
            EntryKind kind = EntryKind::kFile) {
  Entry e(path, relative, origin, kind);
  e.id = {1, inode != 0 ? inode : static_cast<ino_t>(std::hash<std::string>()(path))};
  e.size = 10;
  return e;
}

PlanRules rules(const char *extension = "txt") {
  PlanRules r;
  // A folder that should not exist, so that no output already on disk affects the plan.
  r.folder = "/nonexistent-output-folder";
  r.extension = extension;
  return r;
}

std::vector<PlannedInput> plan(const std::vector<Entry> &entries, const PlanRules &r = rules(),
                               std::vector<Screening> screenings = {}) {
  // Screenings pair with entries by index, in the order given and before any sorting. Missing ones
  // are filled with defaults, which let a plain file be converted.
  screenings.resize(entries.size());
  return planBatch(entries, screenings, r);
}

TEST(PlanBatch, SortsByPathAndMapsUnderTheFolder) {
  // The output comes from the relative path alone: z/a/c.sam with the relative path a/c.sam
  // becomes a/c.html, without the z.
  const auto p =
      plan({entry("z/b.sam", "b.sam"), entry("z/a/c.sam", "a/c.sam"), entry("m.sam", "m.sam", Origin::kNamed)},
           rules("html"));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].path, "m.sam");
  EXPECT_EQ(p[0].output, "/nonexistent-output-folder/m.html");
  EXPECT_EQ(p[0].origin, Origin::kNamed);
  EXPECT_EQ(p[1].path, "z/a/c.sam");
  EXPECT_EQ(p[1].output, "/nonexistent-output-folder/a/c.html");
  EXPECT_EQ(p[2].output, "/nonexistent-output-folder/b.html");
  for (const auto &input : p) {
    EXPECT_EQ(input.action, Action::kConvert) << input.path;
    EXPECT_EQ(input.size, 10u);
  }
}

// The later input in sorted order fails, whatever order the entries came in.
TEST(PlanBatch, TheLaterOfTwoInputsWithOneOutputNamesTheEarlier) {
  // All three map to letter.txt. The path a/letter sorts first because it is a prefix of
  // a/letter.sam, and the second list is the first one reversed.
  const std::vector<std::vector<Entry>> orders = {
      {entry("b/letter.sam", "letter.sam"), entry("a/letter.sam", "letter.sam"), entry("a/letter", "letter")},
      {entry("a/letter", "letter"), entry("a/letter.sam", "letter.sam"), entry("b/letter.sam", "letter.sam")},
  };
  for (const auto &entries : orders) {
    const auto p = plan(entries);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].path, "a/letter");
    EXPECT_EQ(p[0].action, Action::kConvert);
    for (size_t i : {1u, 2u}) {
      EXPECT_EQ(p[i].action, Action::kFail);
      EXPECT_STREQ(p[i].reason, "collision");
      EXPECT_EQ(p[i].exit, Exit::kOutput);
      // Both failures name the input that holds the output; the third does not name the second,
      // which failed and claimed nothing.
      EXPECT_NE(p[i].message.find("is already the output of a/letter"), std::string::npos) << p[i].message;
    }
  }
}

TEST(PlanBatch, OneFileMetTwiceWithOneOutputIsConvertedOnce) {
  // Inode 7 makes all three one file, even through another path. In sorted order link/x.sam comes
  // first and is the one converted; the same output would be a collision if the identities
  // differed.
  const auto p = plan({entry("x.sam", "x.sam", Origin::kNamed, 7), entry("x.sam", "x.sam", Origin::kNamed, 7),
                       entry("link/x.sam", "x.sam", Origin::kNamed, 7)});
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].action, Action::kConvert);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(p[i].action, Action::kSkip);
    EXPECT_STREQ(p[i].reason, "duplicate");
  }
}

// Only documents claim outputs: a foreign file beside a document never takes its name.
TEST(PlanBatch, ForeignFilesClaimNoOutput) {
  std::vector<Screening> screenings(2);
  // Both names map to minutes.txt. If the .bak file claimed it, the document sorted after it would
  // fail as a collision.
  screenings[0].document = false;  // minutes.bak, first in sorted order
  const auto p =
      plan({entry("in/minutes.bak", "minutes.bak"), entry("in/minutes.sam", "minutes.sam")}, rules(), screenings);
  EXPECT_EQ(p[0].action, Action::kSkip);
  EXPECT_STREQ(p[0].reason, "not-samna");
  EXPECT_TRUE(p[0].output.empty());
  EXPECT_EQ(p[1].action, Action::kConvert);
}

// What becomes of each kind of entry, met in a walk or named.
TEST(PlanBatch, EveryKindOfEntryHasItsReason) {
  struct Case {
    Origin origin;
    EntryKind kind;
    bool document, strict, acceptAny;
    Action action;
    const char *reason;
    Exit exit;
  };
  // A named entry fails where a walked one is merely skipped, since the user asked for it. An
  // unreadable entry fails even in a walk. Strict turns the skip of a walked foreign file into a
  // failure, and acceptAny converts a foreign file.
  const Case cases[] = {
      {Origin::kWalked, EntryKind::kNotRegular, true, false, false, Action::kSkip, "not-regular", Exit::kOk},
      {Origin::kNamed, EntryKind::kNotRegular, true, false, false, Action::kFail, "not-regular", Exit::kInput},
      {Origin::kWalked, EntryKind::kSymlink, true, false, false, Action::kSkip, "symlink", Exit::kOk},
      {Origin::kWalked, EntryKind::kUnreadable, true, false, false, Action::kFail, "unreadable", Exit::kInput},
      {Origin::kWalked, EntryKind::kFile, false, false, false, Action::kSkip, "not-samna", Exit::kOk},
      {Origin::kWalked, EntryKind::kFile, false, true, false, Action::kFail, "not-samna", Exit::kNotSamna},
      {Origin::kNamed, EntryKind::kFile, false, false, false, Action::kFail, "not-samna", Exit::kNotSamna},
      {Origin::kNamed, EntryKind::kFile, false, false, true, Action::kConvert, nullptr, Exit::kOk},
  };
  for (const Case &c : cases) {
    PlanRules r = rules();
    r.strict = c.strict;
    r.acceptAny = c.acceptAny;
    std::vector<Screening> screenings(1);
    screenings[0].document = c.document;
    const auto p = plan({entry("in/x", "x", c.origin, 0, c.kind)}, r, screenings);
    // Every case uses the same path, so the trace is what tells a failing row from the others.
    SCOPED_TRACE(std::string(c.reason != nullptr ? c.reason : "convert"));
    EXPECT_EQ(p[0].action, c.action);
    if (c.reason != nullptr) {
      EXPECT_STREQ(p[0].reason, c.reason);
    }
    EXPECT_EQ(p[0].exit, c.exit);
  }
}

TEST(PlanBatch, AnOutputNameTooLongForTheFileSystemFails) {
  // The 254 letters fit in a name of 255 bytes by themselves, but with .html they make 259.
  const std::string name(254, 'x');
  const auto p = plan({entry(("in/" + name + ".sam").c_str(), (name + ".sam").c_str())}, rules("html"));
  EXPECT_EQ(p[0].action, Action::kFail);
  EXPECT_STREQ(p[0].reason, "name-too-long");
  EXPECT_EQ(p[0].exit, Exit::kOutput);
}

}  // namespace
}  // namespace samna::cli
