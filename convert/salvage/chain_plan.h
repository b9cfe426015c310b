// SPDX-License-Identifier: BSD-2-Clause
// The repaired reading order of a damaged file's data blocks: the blocks its surviving
// IndexPages list, those that hold records, in the listed order; blocks no surviving IndexPage
// lists, carved and placed where the records they hold put them; and every place where the
// text goes on across data that is missing.
#pragma once

#include <cstdint>
#include <vector>

#include "api/result.h"
#include "salvage/file_survey.h"
#include "salvage/salvage.h"

namespace samna::convert::salvage {

struct PlannedBlock {
  uint32_t block = 0;     // the file's block number
  bool afterGap = false;  // the data before it in the document is missing
  bool carved = false;    // listed by no surviving IndexPage
};

struct ChainPlan {
  std::vector<PlannedBlock> order;  // the reading order
  Warnings repairs;                 // kind "salvage"
  Stats stats;                      // kept, dropped, carved, joins, lost pages
};

ChainPlan planChain(const FileSurvey &survey, Mode mode);

}  // namespace samna::convert::salvage
