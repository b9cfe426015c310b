// SPDX-License-Identifier: BSD-2-Clause
// The progress bar's line and the summary line.
#include <gtest/gtest.h>

#include "progress_bar.h"
#include "summary.h"

namespace samna::cli {
namespace {

// Checks the text shown during and after a run: byteCount formats the sizes, progressLine builds
// the bar's line, and Tally gathers the status words that summaryLine prints.
TEST(ByteCount, Units) {
  // Units step by 1000 and stop at TB, so 5e15 prints as 5000.0 TB. 1.25 is an exact tie and
  // rounds to the even digit, 1.2.
  const struct {
    double bytes;
    const char *expected;
  } cases[] = {{0, "0 B"},      {999, "999 B"},     {1000, "1.0 kB"}, {1250, "1.2 kB"}, {3'400'000, "3.4 MB"},
               {2e9, "2.0 GB"}, {5e15, "5000.0 TB"}};
  for (const auto &c : cases) EXPECT_EQ(byteCount(c.bytes), c.expected) << c.bytes;
}

TEST(ProgressLine, FilesBytesRateAndTimeLeft) {
  // The bar follows files, not bytes: 10 of 40 fills 5 of 20 marks. Time left follows bytes: 3 MB
  // at 500 kB/s is 6 seconds. With no bytes done, rate and time are omitted, and no files at all
  // give a full bar.
  const struct {
    Progress progress;
    const char *expected;
  } cases[] = {
      {{0, 40, 0, 4'000'000, 0}, "[....................]  0/40 files  0 B"},
      {{10, 40, 1'000'000, 4'000'000, 2}, "[#####...............]  10/40 files  1.0 MB  500.0 kB/s  0:06 left"},
      {{40, 40, 4'000'000, 4'000'000, 8}, "[####################]  40/40 files  4.0 MB  500.0 kB/s  0:00 left"},
      {{1, 2, 1000, 10'000'000, 1}, "[##########..........]  1/2 files  1.0 kB  1.0 kB/s  2:46:39 left"},
      {{0, 0, 0, 0, 1}, "[####################]  0/0 files  0 B"},
  };
  for (const auto &c : cases) EXPECT_EQ(progressLine(c.progress), c.expected);
}

TEST(Summary, CountsEveryStatusWord) {
  Tally tally;
  EXPECT_TRUE(tally.clean());
  for (const char *word : {"converted", "converted", "warnings", "skipped", "failed", "failed"}) {
    tally.add(word);
  }
  EXPECT_FALSE(tally.clean());
  EXPECT_EQ(summaryLine(tally, 1.25, false), "2 converted, 1 with warnings, 1 skipped, 2 failed in 1.2 s");
  EXPECT_EQ(summaryLine(Tally{}, 0, true), "0 converted, 0 with warnings, 0 skipped, 0 failed in 0.0 s, interrupted");
}

TEST(Summary, OnlyConvertedIsClean) {
  for (const char *word : {"warnings", "skipped", "failed"}) {
    // A fresh tally for each word shows that it alone is enough.
    Tally tally;
    tally.add("converted");
    tally.add(word);
    EXPECT_FALSE(tally.clean()) << word;
  }
  Tally tally;
  tally.add("converted");
  EXPECT_TRUE(tally.clean());
}

}  // namespace
}  // namespace samna::cli
