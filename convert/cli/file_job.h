// One planned input converted: the checks before it, the conversion into a whole output file
// or standard output, the lines on standard error and what it comes to.
#pragma once

#include <samna/convert.h>

#include "batch_plan.h"
#include "console.h"
#include "core.h"
#include "exit_codes.h"

namespace samna::cli {

struct JobSettings {
  int format = SAMNA_FORMAT_TEXT;
  samna_convert_options options{};
  bool strict = false;
  bool skipExisting = false;
};

struct Outcome {
  const char *word = nullptr;  // the report's status word; null when interrupted
  Exit exit = Exit::kOk;
  Result result;           // null when nothing was read
  bool hasOutput = false;  // the output path belongs in the report
};

// The name of an input in messages: "<stdin>" for standard input.
std::string inputName(const PlannedInput &input);

Outcome runJob(samna_converter *converter, const PlannedInput &input, const JobSettings &settings,
               Console &console);

}  // namespace samna::cli
