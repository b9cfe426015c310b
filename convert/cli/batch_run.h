// A batch: the sources gathered from the arguments and folder walks, planned, converted by
// the worker pool with one converter per worker, reported, shown as progress and summed up.
#pragma once

#include "console.h"
#include "core.h"
#include "exit_codes.h"
#include "file_job.h"
#include "options.h"
#include "report_writer.h"

namespace samna::cli {

struct RunContext {
  const ConvertOptions &options;
  const JobSettings &settings;
  Console &console;
  ReportWriter &report;
  unsigned jobs;  // the workers a batch may use
};

// `converter` is the first worker's, already checked.
Exit runBatch(RunContext &context, Converter converter);

// One input's report line; a failure to write it is said once.
void reportOutcome(RunContext &context, const PlannedInput &input, const Outcome &outcome,
                   Exit &exit);

}  // namespace samna::cli
