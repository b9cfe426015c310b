// SPDX-License-Identifier: BSD-2-Clause
// Many documents converted at once on threads, each thread with its own converter, give what
// one conversion at a time gives: the same output, counts and warnings.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "converting.h"

namespace samna::test {
namespace {

// Converts a fixed list of jobs twice, first one after another on a single converter, then spread
// over six threads, and compares the two result lists index by index. The list pairs each example
// with each format three times over, 5 x 4 x 3 = 60 jobs, so one converter meets many documents in
// a row.
const char *const kExamples[] = {"letter", "report", "long", "damaged", "every-code"};
const int kFormats[] = {SAMNA_FORMAT_TEXT, SAMNA_FORMAT_HTML, SAMNA_FORMAT_MARKDOWN, SAMNA_FORMAT_EVENTS};

struct Job {
  std::string path;
  int format;
};

std::vector<Job> jobs() {
  std::vector<Job> all;
  for (int round = 0; round < 3; ++round) {
    for (const char *name : kExamples) {
      for (int format : kFormats) all.push_back({std::string(SAMNA_EXAMPLES) + "/" + name + ".sam", format});
    }
  }
  return all;
}

TEST(ConcurrentConversion, ThreadsWithConvertersOfTheirOwnAgreeWithOneAtATime) {
  const std::vector<Job> all = jobs();
  std::vector<Converted> alone;
  {
    ConverterPtr converter = makeConverter();
    for (const Job &job : all) alone.push_back(convertFile(converter.get(), job.path, job.format));
  }
  constexpr size_t kThreads = 6;
  // Sized before the threads start, so each thread writes elements of its own and the vector never
  // grows under them; no lock is needed.
  std::vector<Converted> together(all.size());
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ConverterPtr converter = makeConverter();
      // The stride keeps the threads' jobs apart: thread 1 takes 1, 7, 13 and so on to 55, ten
      // jobs.
      for (size_t i = t; i < all.size(); i += kThreads) {
        together[i] = convertFile(converter.get(), all[i].path, all[i].format);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].path + " format " + std::to_string(all[i].format));
    EXPECT_EQ(together[i].status, SAMNA_OK);
    EXPECT_EQ(together[i].output, alone[i].output);
    EXPECT_EQ(together[i].warnings, alone[i].warnings);
    EXPECT_EQ(together[i].paragraphs, alone[i].paragraphs);
  }
}

}  // namespace
}  // namespace samna::test
