// SPDX-License-Identifier: BSD-2-Clause
// A run: one input to its output, or a batch — the entries gathered and screened, planned,
// converted by the worker pool with one converter per worker, each entry reported, shown as
// progress and summed up, and the report closed.
#pragma once

#include "console.h"
#include "core.h"
#include "exit_codes.h"
#include "file_job.h"
#include "options.h"
#include "report_writer.h"
#include "run_record.h"

namespace samna::cli {

struct RunContext {
  const ConvertOptions &options;
  const JobSettings &settings;
  Console &console;
  RunRecord &record;
  unsigned jobs;  // the workers a batch may use
};

// `converter` is the first worker's, already checked.
void runBatch(RunContext &context, Converter converter);
// One input to standard output or to the file -o names.
void runSingle(RunContext &context, samna_converter *converter);

}  // namespace samna::cli
