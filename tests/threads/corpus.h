// SPDX-License-Identifier: BSD-2-Clause
// The documents read on many threads at once, and how a host reads each: sound ones with every
// kind of content and block layout, and damaged ones that send the reader down its error paths.
#pragma once

#include <string>
#include <vector>

#include "samna_writer/records.h"

namespace samna::test {

using writer::Bytes;

// How the host drives one reading of a document.
struct ReadPlan {
  int stopEvery = 0;  // answer 1 to every n-th paragraph break; 0: never stop
  int markEvery = 0;  // record a position before every n-th read call; 0: none
  int restores = 0;   // after the document ended, return to that many recorded positions
  int maxCalls = 20000;
};

struct Case {
  std::string name;
  Bytes file;
  ReadPlan plan;
};

// Every document with the plans it is read with; built once.
const std::vector<Case> &corpus();

}  // namespace samna::test
