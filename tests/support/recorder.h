// SPDX-License-Identifier: BSD-2-Clause
// A host that records every output call, in the compact text form the tests compare with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "samna/samna.h"

namespace samna::test {

// One output call: its id and arguments (a SoTab's four fields).
struct Event {
  int32_t id;
  std::vector<int64_t> args;
  bool operator==(const Event &) const = default;
};

class Recorder {
 public:
  // Installs every output routine the filter calls, and the user words that lead back here.
  void install(SamProc *context);

  // The answer to each SoBreak kind 1, given how many paragraph breaks came before it.
  std::function<int32_t(int paragraph)> breakAnswer;

  const std::vector<Event> &events() const { return events_; }
  void clear() { events_.clear(); }

  // One call per line: "text "Ab"" for a run of printable characters, "char 7", "special 8 1",
  // "attr 2 on", "indents 144 0 288", "tabs-begin", "tab 1 0 0 2880", "tabs-end",
  // "margins 1440 9360", "break 1", "break 2", "section 0".
  std::string text() const;

  void record(int32_t id, std::vector<int64_t> args) { events_.push_back({id, std::move(args)}); }
  int32_t answerBreak();

 private:
  std::vector<Event> events_;
  int paragraphs_ = 0;
  VwUser check_ = 0x5A4D;  // user2, checked on every call
  friend struct RecorderCalls;
};

// The text form of a list of events.
std::string eventText(const std::vector<Event> &events);

}  // namespace samna::test
