// SPDX-License-Identifier: BSD-2-Clause
// Documents read on eight threads at once, each thread with a context, character buffer, file
// and recording host of its own: every thread must see exactly what a single-threaded reading
// sees, call by call, down to the save area after each read call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corpus.h"
#include "documents.h"

namespace samna::test {
namespace {

constexpr int kThreads = 8;

std::string hexOf(const std::array<uint8_t, 24> &save) {
  std::string out;
  char digits[3];
  for (uint8_t b : save) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

// One reading of a case as its plan says, as text: the output calls of every read call, each
// followed by the call's result and the save area after it; then one read call from each of a
// few recorded positions, spread from the first to the last.
std::string readTrace(const Case &c) {
  const ReadPlan &plan = c.plan;
  Session s(c.file);
  s.recorder.breakAnswer = [&plan](int paragraph) {
    return plan.stopEvery != 0 && (paragraph + 1) % plan.stopEvery == 0 ? 1 : 0;
  };
  std::string trace = "open " + std::to_string(s.open()) + "\n";
  auto step = [&](const std::string &what) {
    const int32_t result = s.read();
    const bool ended = s.ended();
    trace += s.text();
    s.recorder.clear();
    trace += what + " -> " + std::to_string(result) + " save " + hexOf(s.save()) + "\n";
    return result == 0 && !ended;
  };
  std::vector<std::array<uint8_t, 24>> marks;
  for (int call = 0; call < plan.maxCalls; ++call) {
    if (plan.markEvery != 0 && call % plan.markEvery == 0) marks.push_back(s.record());
    if (!step("read " + std::to_string(call))) break;
  }
  const auto spread = static_cast<size_t>(std::max(1, plan.restores - 1));
  for (int i = 0; i < plan.restores && !marks.empty(); ++i) {
    const size_t at = (marks.size() - 1) * static_cast<size_t>(i) / spread;
    s.restore(marks[at]);
    step("restore " + std::to_string(at));
  }
  return trace;
}

// The single-threaded readings every concurrent one is compared with.
const std::vector<std::string> &references() {
  static const std::vector<std::string> traces = [] {
    std::vector<std::string> out;
    for (const Case &c : corpus()) out.push_back(readTrace(c));
    return out;
  }();
  return traces;
}

// Empty when equal; else the first line where `got` leaves `want`.
std::string difference(const std::string &got, const std::string &want) {
  if (got == want) return {};
  std::istringstream g(got), w(want);
  std::string gl, wl;
  for (int line = 1;; ++line) {
    const bool gMore = static_cast<bool>(std::getline(g, gl));
    const bool wMore = static_cast<bool>(std::getline(w, wl));
    if (!gMore || !wMore || gl != wl) {
      return "line " + std::to_string(line) + ": got \"" + (gMore ? gl : "<end>") + "\", want \"" +
             (wMore ? wl : "<end>") + "\"";
    }
  }
}

TEST(ConcurrentReading, EachDocumentInEightThreadsAtOnce) {
  const std::vector<Case> &cases = corpus();
  const std::vector<std::string> &want = references();
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::string> got(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        got[t] = readTrace(cases[i]);
      });
    }
    for (std::thread &thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(difference(got[t], want[i]), "") << cases[i].name << ", thread " << t;
    }
  }
}

TEST(ConcurrentReading, EightThreadsThroughTheCorpusInOrdersOfTheirOwn) {
  const std::vector<Case> &cases = corpus();
  const std::vector<std::string> &want = references();
  const size_t n = cases.size();
  struct Reading {
    size_t index;
    std::string trace;
  };
  std::vector<std::vector<Reading>> got(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread starts elsewhere and goes round twice, backwards on odd threads.
      for (size_t k = 0; k < 2 * n; ++k) {
        const size_t step = t % 2 == 0 ? k : 2 * n - k;
        const size_t index = (static_cast<size_t>(t) * 5 + step) % n;
        got[t].push_back({index, readTrace(cases[index])});
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), 2 * n);
    for (const Reading &r : got[t]) {
      EXPECT_EQ(difference(r.trace, want[r.index]), "") << cases[r.index].name << ", thread " << t;
    }
  }
}

// The corpus is only worth reading at once if it reaches the reader's paths: every kind of
// output, stops, restores, ends by end record and by end of data inside a record.
TEST(ConcurrentReading, CorpusReachesEveryKindOfOutput) {
  std::string all;
  for (const std::string &trace : references()) all += trace;
  for (const char *wanted :
       {"\nsection 0\n", "\ntabs-begin\ntab 1 0 0 2880\n", "\ntab 4 46 0 ", "\nmargins 1440 9360\n",
        "\nindents 144 0 288\n", "\nspecial 1 1\n", "\nspecial 196 6\n", "\nattr 2 on\n", "\nattr 10 on\n",
        "\nbreak 1\n", "\nbreak 2\n", "\nrestore ", " -> -1 save "}) {
    EXPECT_NE(all.find(wanted), std::string::npos) << wanted;
  }
  for (size_t i = 0; i < references().size(); ++i) {
    EXPECT_NE(references()[i].find("\nread 0 -> "), std::string::npos) << corpus()[i].name;
  }
}

TEST(ConcurrentReading, MultiPageDocumentsCrossTheirIndexPages) {
  for (const char *name : {"four IndexPages", "small pages shuffled"}) {
    const auto c = std::find_if(corpus().begin(), corpus().end(), [&](const Case &k) { return k.name == name; });
    ASSERT_NE(c, corpus().end()) << name;
    Session s(c->file);
    s.open();
    s.readToEnd();
    EXPECT_TRUE(s.ended()) << name;
    EXPECT_GE(s.data().page, 3) << name;
  }
}

}  // namespace
}  // namespace samna::test
