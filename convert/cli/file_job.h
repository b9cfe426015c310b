// SPDX-License-Identifier: BSD-2-Clause
// One input converted: into a whole output file, or through a descriptor (standard output, a
// FIFO, a device), the lines on standard error, and what it comes to for the report and the
// exit code.
#pragma once

#include <samna/convert.h>

#include <string>

#include "batch_plan.h"
#include "console.h"
#include "core.h"
#include "exit_codes.h"

namespace samna::cli {

struct JobSettings {
  int format = SAMNA_FORMAT_TEXT;
  samna_options options{};
  bool strict = false;
};

struct Outcome {
  const char *word = nullptr;    // the report's status word
  const char *reason = nullptr;  // why it is not "converted"; null: none, or the result's own
  std::string message;           // a person's words for it, without the name; empty: the reason's
  Exit exit = Exit::kOk;
  Result result;               // null when nothing was read
  bool outputWritten = false;  // the output is on disk with the result's bytes and hash
  bool runWide = false;        // the failure is the whole run's: a full disk, a read-only one
};

// The name of an input in messages: "<stdin>" for standard input.
std::string inputName(const PlannedInput &input);

// Converts into the file input.output names (created, or replacing a regular file when
// input.replaces), through a temporary file renamed into place.
Outcome convertToFile(samna_converter *converter, const PlannedInput &input, const JobSettings &settings,
                      Console &console);

// Converts through the open descriptor `fd`, named `outputName` in messages; under --strict
// the output is held back until the verdict.
Outcome convertToDescriptor(samna_converter *converter, const PlannedInput &input, int fd,
                            const std::string &outputName, const JobSettings &settings, Console &console);

// An outcome decided without converting: planned as skipped or failed.
Outcome plannedOutcome(const PlannedInput &input);

}  // namespace samna::cli
