// SPDX-License-Identifier: BSD-2-Clause
// Exit codes: the precedence a batch with several outcomes ends with, and what each core
// status stands for.
#include "exit_codes.h"

#include <gtest/gtest.h>
#include <samna/convert.h>

namespace samna::cli {
namespace {

// Fixes the two rules behind the tool's exit code: which of two outcomes wins in worse(), and
// which code exitForStatus() gives for a status of the library.
TEST(ExitCodes, PrecedenceHighestFirst) {
  // The order is not numeric: kFilter outranks kOutput, though the filter statuses below give 3
  // and the output status 7.
  const Exit order[] = {Exit::kInterrupted, Exit::kUsage,    Exit::kFilter,  Exit::kOutput, Exit::kInput,
                        Exit::kDamaged,     Exit::kNotSamna, Exit::kFailure, Exit::kOk};
  for (size_t i = 0; i < std::size(order); ++i) {
    // Starting at i includes each value against itself; the swapped call shows that the argument
    // order does not matter.
    for (size_t j = i; j < std::size(order); ++j) {
      EXPECT_EQ(worse(order[i], order[j]), order[i]) << code(order[i]) << " vs " << code(order[j]);
      EXPECT_EQ(worse(order[j], order[i]), order[i]) << code(order[j]) << " vs " << code(order[i]);
    }
  }
}

TEST(ExitCodes, CoreStatuses) {
  // SAMNA_STATUS_COUNT and -1 give the general code 1, never 0.
  const struct {
    int status;
    int exit;
  } cases[] = {
      {SAMNA_OK, 0},
      {SAMNA_ERROR_ARGUMENT, 1},
      {SAMNA_ERROR_CHARSET, 2},
      {SAMNA_ERROR_FILTER_MISSING, 3},
      {SAMNA_ERROR_FILTER_MISFIT, 3},
      {SAMNA_ERROR_INPUT, 4},
      {SAMNA_ERROR_NOT_SAMNA, 5},
      {SAMNA_ERROR_DAMAGED, 6},
      {SAMNA_ERROR_OUTPUT, 7},
      {SAMNA_ERROR_MEMORY, 1},
      {SAMNA_ERROR_STOPPED, 1},
      {SAMNA_STATUS_COUNT, 1},
      {-1, 1},
  };
  for (const auto &c : cases) EXPECT_EQ(code(exitForStatus(c.status)), c.exit) << c.status;
}

}  // namespace
}  // namespace samna::cli
