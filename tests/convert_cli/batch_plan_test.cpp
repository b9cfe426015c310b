// Batch planning: output names, and two inputs with one output, decided in sorted order.
#include <gtest/gtest.h>

#include "batch_plan.h"

namespace samna::cli {
namespace {

TEST(OutputName, ReplacesOrAddsTheExtension) {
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
  EXPECT_EQ(joinPath("", "b.txt"), "b.txt");
  EXPECT_EQ(joinPath("/", "b.txt"), "/b.txt");
}

Source source(const char *path, const char *relative, Origin origin = Origin::kWalked) {
  return {path, relative, origin, 10};
}

TEST(PlanBatch, SortsByPathAndMapsUnderTheFolder) {
  const auto plan = planBatch({source("z/b.sam", "b.sam"), source("z/a/c.sam", "a/c.sam"),
                               source("m.sam", "m.sam", Origin::kNamed)},
                              "out", "html");
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].path, "m.sam");
  EXPECT_EQ(plan[0].output, "out/m.html");
  EXPECT_EQ(plan[0].origin, Origin::kNamed);
  EXPECT_EQ(plan[1].path, "z/a/c.sam");
  EXPECT_EQ(plan[1].output, "out/a/c.html");
  EXPECT_EQ(plan[2].output, "out/b.html");
  for (const auto &input : plan) {
    EXPECT_TRUE(input.earlier.empty()) << input.path;
    EXPECT_EQ(input.size, 10u);
  }
}

// The later input in sorted order fails, whatever order the sources came in.
TEST(PlanBatch, TheLaterOfTwoInputsWithOneOutputNamesTheEarlier) {
  const std::vector<std::vector<Source>> orders = {
      {source("b/letter.sam", "letter.sam"), source("a/letter.sam", "letter.sam"),
       source("a/letter", "letter")},
      {source("a/letter", "letter"), source("a/letter.sam", "letter.sam"),
       source("b/letter.sam", "letter.sam")},
  };
  for (const auto &sources : orders) {
    const auto plan = planBatch(sources, "out", "txt");
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].path, "a/letter");
    EXPECT_TRUE(plan[0].earlier.empty());
    EXPECT_EQ(plan[1].path, "a/letter.sam");
    EXPECT_EQ(plan[1].earlier, "a/letter");
    EXPECT_EQ(plan[2].path, "b/letter.sam");
    EXPECT_EQ(plan[2].earlier, "a/letter");
    for (const auto &input : plan) EXPECT_EQ(input.output, "out/letter.txt");
  }
}

TEST(PlanBatch, TheSameFileNamedTwiceIsPlannedOnce) {
  const auto plan = planBatch(
      {source("x.sam", "x.sam", Origin::kNamed), source("x.sam", "x.sam", Origin::kNamed)}, "out",
      "txt");
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_TRUE(plan[0].earlier.empty());
  EXPECT_EQ(plan[1].earlier, "x.sam");
}

}  // namespace
}  // namespace samna::cli
