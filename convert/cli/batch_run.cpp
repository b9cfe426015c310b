#include "batch_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>

#include "batch_sources.h"
#include "messages.h"
#include "paths.h"
#include "progress_bar.h"
#include "signals.h"
#include "summary.h"
#include "verdict.h"
#include "worker_pool.h"

namespace samna::cli {
namespace {

uint64_t totalBytes(const std::vector<PlannedInput> &plan) {
  uint64_t total = 0;
  for (const PlannedInput &input : plan) total += input.size;
  return total;
}

// One converter per worker: converters promise nothing about threads.
std::vector<Converter> workerConverters(RunContext &context, Converter first, size_t workers,
                                        Exit &exit) {
  std::vector<Converter> converters;
  converters.push_back(std::move(first));
  while (converters.size() < workers) {
    Converter next =
        openConverter(context.options.filter, context.options.charset, context.console, exit);
    if (next == nullptr) break;
    converters.push_back(std::move(next));
  }
  return converters;
}

// What the workers share besides the job counter: the tally, the worst exit code, the bar.
struct Shared {
  std::mutex mutex;
  Tally tally;
  Exit exit = Exit::kOk;
};

// A job on a worker thread, where an exception would end the process: memory running out
// fails the one input.
Outcome guardedJob(samna_converter *converter, const PlannedInput &input, RunContext &context) {
  try {
    return runJob(converter, input, context.settings, context.console);
  } catch (const std::bad_alloc &) {
    context.console.line(inputName(input) + ": " + samna_status_message(SAMNA_ERROR_MEMORY));
    return {kFailed, Exit::kFailure, nullptr, false};
  }
}

void convertAll(RunContext &context, const std::vector<PlannedInput> &plan,
                std::vector<Converter> &converters, Shared &shared, ProgressBar &progress) {
  const auto work = [&](size_t worker, size_t job) {
    const PlannedInput &input = plan[job];
    Outcome outcome = guardedJob(converters[worker].get(), input, context);
    Exit exit = outcome.exit;
    reportOutcome(context, input, outcome, exit);
    std::lock_guard lock(shared.mutex);
    shared.exit = worse(shared.exit, exit);
    if (outcome.word != nullptr) shared.tally.add(outcome.word);
    progress.advance(input.size);
  };
  runPool(converters.size(), plan.size(), work, interrupted);
}

}  // namespace

void reportOutcome(RunContext &context, const PlannedInput &input, const Outcome &outcome,
                   Exit &exit) {
  static std::atomic<bool> failedOnce{false};
  if (outcome.word == nullptr) return;
  const std::string *output = outcome.hasOutput ? &input.output : nullptr;
  if (context.report.line(input.path, outcome.word, output, outcome.result.get())) return;
  const int error = errno;
  exit = worse(exit, Exit::kOutput);
  if (!failedOnce.exchange(true)) {
    context.console.line(systemError(context.options.report, "cannot write", error));
  }
}

Exit runBatch(RunContext &context, Converter converter) {
  const auto start = std::chrono::steady_clock::now();
  const ConvertOptions &options = context.options;
  Shared shared;
  if (!makeFolders(options.output)) {
    context.console.line(systemError(options.output, "cannot create folder", errno));
    return Exit::kOutput;
  }
  const std::vector<PlannedInput> plan = planSources(options, context.console, shared.exit);
  const size_t workers = std::clamp<size_t>(context.jobs, 1, std::max<size_t>(plan.size(), 1));
  std::vector<Converter> converters =
      workerConverters(context, std::move(converter), workers, shared.exit);
  ProgressBar progress(context.console, !options.quiet, plan.size(), totalBytes(plan));
  convertAll(context, plan, converters, shared, progress);
  progress.finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!options.quiet && (context.console.terminal() || !shared.tally.clean() ||
                         shared.exit != Exit::kOk || interrupted())) {
    context.console.line(summaryLine(shared.tally, seconds, interrupted()));
  }
  return interrupted() ? Exit::kInterrupted : shared.exit;
}

}  // namespace samna::cli
