// SPDX-License-Identifier: BSD-2-Clause
#include "batch_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <set>

#include "atomic_output.h"
#include "batch_sources.h"
#include "messages.h"
#include "output_target.h"
#include "paths.h"
#include "progress_bar.h"
#include "signals.h"
#include "stale_temporaries.h"
#include "stdin_input.h"
#include "verdict.h"
#include "worker_pool.h"

namespace samna::cli {
namespace {

// One converter per worker: a converter does one document at a time.
std::vector<Converter> workerConverters(RunContext &context, Converter first, size_t workers) {
  std::vector<Converter> converters;
  // The caller's converter goes in first, so the result is never empty, whatever becomes of the
  // others.
  converters.push_back(std::move(first));
  while (converters.size() < workers) {
    Exit exit = Exit::kOk;
    Converter next = openConverter(context.options.filter, context.options.charset, context.console, exit);
    // A converter that does not open costs the batch a worker, not the run: openConverter has said
    // why on the console, its exit code is dropped here, and convertAll sizes the pool by the
    // converters that are there.
    if (next == nullptr) break;
    converters.push_back(std::move(next));
  }
  return converters;
}

// A job on a worker thread, where an exception would end the process: memory running out
// fails the one input.
Outcome guardedJob(samna_converter *converter, const PlannedInput &input, RunContext &context) {
  try {
    return convertToFile(converter, input, context.settings, context.console);
  } catch (const std::bad_alloc &) {
    context.console.line(inputName(input) + ": " + samna_status_message(SAMNA_ERROR_MEMORY));
    Outcome o;
    o.word = kFailed;
    o.reason = "memory";
    o.exit = Exit::kFailure;
    return o;
  }
}

// The folders the outputs go into, each once: where stale temporaries are looked for.
std::set<std::string> outputFolders(const std::vector<PlannedInput> &plan) {
  std::set<std::string> folders;
  for (const PlannedInput &input : plan) {
    // Entries that are skipped or failed write nothing, so their folders are not searched on their
    // account.
    if (input.action != Action::kConvert) continue;
    // "out/a/b.html" gives "out/a", and "out/a/c.html" then adds nothing new; a name without a
    // slash gives the empty string.
    const size_t slash = input.output.rfind('/');
    folders.insert(slash == std::string::npos ? std::string() : input.output.substr(0, slash));
  }
  return folders;
}

// Tells of each removed file twice, on the console and in the record. runBatch calls it before the
// pool starts, when no worker of this run has a temporary output of its own yet.
void removeStale(RunContext &context, const std::set<std::string> &folders) {
  for (const std::string &folder : folders) {
    for (const std::string &path : removeStaleTemporaries(folder)) {
      context.console.line(path + ": removed, a temporary output that a run which was killed left behind");
      context.record.removed(path);
    }
  }
}

// What was decided without converting: its line, and for a failure its message.
void reportPlanned(RunContext &context, const PlannedInput &input) {
  const Outcome outcome = plannedOutcome(input);
  // Only a failure gets a console line here; a skip goes to the record alone.
  if (input.action == Action::kFail) context.console.line(inputName(input) + ": " + input.message);
  context.record.entry(input.path, input.output, outcome);
}

// The outcome of a job that no worker took up. It counts as skipped, not failed, because nothing
// was tried.
Outcome notStarted(const char *reason, const std::string &message) {
  Outcome o;
  o.word = kSkipped;
  o.reason = reason;
  o.message = message;
  return o;
}

// Whether the run stops handing out files: a signal, a problem of the whole run, or a report
// that can no longer be written.
struct Stop {
  // Atomic because workers and the stop test read it without the mutex. The mutex covers the
  // writing of `why`, which convertAll and runBatch read only after runPool has returned.
  std::atomic<bool> runWide{false};
  std::string why;  // set once, before runWide
  std::mutex mutex;
};

// Each job gets exactly one entry in the record: from the worker that ran it, or from the loop at
// the end if its `done` flag was never set.
void convertAll(RunContext &context, const std::vector<const PlannedInput *> &jobs, std::vector<Converter> &converters,
                ProgressBar &progress, Stop &stop) {
  // The flags start out false. The vector has its full size from the start, since atomics cannot
  // be moved as a growing vector would need.
  std::vector<std::atomic<bool>> done(jobs.size());
  const auto work = [&](size_t worker, size_t job) {
    const PlannedInput &input = *jobs[job];
    // The converter is picked by worker, not by job, which keeps two threads from using one
    // converter at the same time.
    Outcome outcome = guardedJob(converters[worker].get(), input, context);
    // The load spares later failures the lock; the exchange under it picks one winner. If two
    // workers hit a run-wide problem together, the first message is kept and the second dropped.
    if (outcome.runWide && !stop.runWide.load()) {
      std::lock_guard lock(stop.mutex);
      if (!stop.runWide.exchange(true)) stop.why = outcome.message;
    }
    context.record.entry(input.path, input.output, outcome);
    done[job].store(true);
    progress.advance(input.size);
  };
  const auto stopped = [&] { return interrupted() || stop.runWide.load() || context.record.reportFailed(); };
  // The pool is as large as the number of converters, which can be below context.jobs, so a
  // worker's number is a valid index into them.
  runPool(converters.size(), jobs.size(), work, stopped);
  // Every file not started has its line, saying why.
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (done[i].load()) continue;
    // The signal is tested first: a run that was both interrupted and ended early reports its
    // remaining files as interrupted.
    const Outcome o = interrupted() ? notStarted("interrupted", "not converted: the run was interrupted")
                                    : notStarted("aborted", "not converted: the run ended early: " + stop.why);
    context.record.entry(jobs[i]->path, jobs[i]->output, o);
  }
}

// Every path through runBatch and runSingle ends here, so the report is closed on early failures
// too.
void finishRun(RunContext &context, std::chrono::steady_clock::time_point start, bool batch) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Tally tally = context.record.tally();
  // Read once, so that the summary, the report's last words and the exit code agree even if a
  // signal arrives in between.
  const bool wasInterrupted = interrupted();
  // On a terminal a batch that is not quiet is always summed up. Elsewhere, as with standard error
  // sent to a file, a clean and uninterrupted run stays silent.
  if (batch && !context.options.quiet &&
      (context.console.terminal() || !tally.clean() || context.record.exit() != Exit::kOk || wasInterrupted)) {
    context.console.line(summaryLine(tally, seconds, wasInterrupted));
  }
  context.record.close(wasInterrupted, seconds);
  if (wasInterrupted) context.record.worse(Exit::kInterrupted);
}

// The output folder can be written: a temporary file made there and removed. A folder that
// cannot be is the whole run's problem, said once before any file.
bool outputFolderWritable(RunContext &context) {
  const std::string &folder = context.options.output;
  if (!makeFolders(folder)) {
    context.console.line(systemError(folder, "cannot create folder", errno));
    return false;
  }
  AtomicOutput probe;
  if (!probe.open(joinPath(folder, "probe"), false)) {
    context.console.line(systemError(folder, "the output folder cannot be written", errno));
    return false;
  }
  return true;
}

// checkUsage has already refused unknown format names, so the lookup by name yields a real format
// here.
PlanRules planRules(const ConvertOptions &options) {
  PlanRules rules;
  rules.folder = options.output;
  rules.extension = samna_format_extension(samna_format_from_name(options.to.c_str()));
  rules.skipExisting = options.skipExisting;
  rules.strict = options.strict;
  rules.acceptAny = options.acceptAny;
  return rules;
}

}  // namespace

// The plan is split in two: entries already decided are reported at once, the rest become jobs for
// the pool. The output folder is made and probed before entries are gathered, so that
// gatherEntries can identify it and leave it out of the walk.
void runBatch(RunContext &context, Converter converter) {
  const auto start = std::chrono::steady_clock::now();
  const ConvertOptions &options = context.options;
  // Said once, and nothing else: no file was tried.
  if (!outputFolderWritable(context)) {
    context.record.worse(Exit::kOutput);
    return finishRun(context, start, false);
  }
  const std::vector<Entry> entries = gatherEntries(options);
  // Screening borrows the first converter on this thread, before it is moved into the workers'
  // vector below.
  const std::vector<Screening> screenings = screenEntries(converter.get(), entries, context.settings.options);
  const std::vector<PlannedInput> plan = planBatch(entries, screenings, planRules(options));
  removeStale(context, outputFolders(plan));
  // These point into `plan`, which is const and outlives the pool, so they stay valid while
  // workers use them.
  std::vector<const PlannedInput *> jobs;
  uint64_t bytes = 0;
  for (const PlannedInput &input : plan) {
    if (input.action != Action::kConvert) {
      reportPlanned(context, input);
    } else if (options.dryRun) {
      Outcome o;
      o.word = kPlanned;
      context.record.entry(input.path, input.output, o);
    } else {
      jobs.push_back(&input);
      bytes += input.size;
    }
  }
  // No more workers than jobs, and at least one: 8 allowed with 3 jobs gives 3, and with no jobs
  // gives 1. The inner max keeps the upper bound from falling below the lower, which std::clamp
  // does not allow.
  const size_t workers = std::clamp<size_t>(context.jobs, 1, std::max<size_t>(jobs.size(), 1));
  std::vector<Converter> converters = workerConverters(context, std::move(converter), workers);
  ProgressBar progress(context.console, !options.quiet, jobs.size(), bytes);
  Stop stop;
  convertAll(context, jobs, converters, progress, stop);
  progress.finish();
  if (stop.runWide.load()) context.console.line("the run ended early: " + stop.why);
  finishRun(context, start, true);
}

namespace {

// The one input of a single conversion, screened unless --accept-any: a file that is no Samna
// document is refused before anything is written.
bool screenSingle(RunContext &context, samna_converter *converter, PlannedInput &input) {
  const std::string name = inputName(input);
  const samna_input in =
      input.fd >= 0 ? samna_input{nullptr, input.fd, name.c_str()} : samna_input{input.path.c_str(), -1, nullptr};
  const Result screened(samna_screen(converter, &in, &context.settings.options));
  if (samna_result_status(screened.get()) != SAMNA_OK) {
    // The reason may be null. Only "not-regular" is kept apart; every other one becomes
    // "unreadable". Literals are stored, not the core's pointer, because `input` outlives
    // `screened`.
    const char *reason = samna_result_reason(screened.get());
    input.action = Action::kFail;
    input.reason = reason != nullptr && std::string(reason) == "not-regular" ? "not-regular" : "unreadable";
    // runSingle puts the name in front of the message again, so it is taken off here.
    input.message = withoutName(samna_result_message(screened.get()), name);
    input.exit = Exit::kInput;
    return false;
  }
  // The screening itself runs even with --accept-any, so an unreadable input still fails; the
  // option only overrides a confidence of "no".
  if (context.options.acceptAny || std::string(samna_result_confidence(screened.get())) != "no") return true;
  input.action = Action::kFail;
  input.reason = "not-samna";
  input.message = "not a Samna document (--accept-any converts it all the same)";
  input.exit = Exit::kNotSamna;
  return false;
}

// Resolves the output, then converts into a file or a descriptor. A refusal sets the action to
// kFail, and runSingle prints its message. A stream that cannot be opened prints its own line and
// leaves the action alone, so it is not told twice.
Outcome convertSingle(RunContext &context, samna_converter *converter, PlannedInput &input) {
  std::string error;
  const std::string given = context.options.output;
  const std::optional<OutputTarget> target = resolveOutput(given, error);
  if (!target) {
    input.output = given;
    input.action = Action::kFail;
    input.reason = "not-regular";
    input.message = given + ": " + error;
    input.exit = Exit::kOutput;
    return plannedOutcome(input);
  }
  if (target->kind == OutputTarget::Kind::kFile) {
    input.output = target->path;
    input.replaces = target->replaces;
    // Must come before anything is written, or the output would replace the document being read.
    // Standard input's copy is exempt: its path is "-", which names no file here.
    if (input.fd < 0 && sameFile(input.path, input.output)) {
      input.action = Action::kFail;
      input.reason = "is-input";
      input.message = "output " + input.output + " is the input itself";
      input.exit = Exit::kOutput;
      return plannedOutcome(input);
    }
    // The slash is kept: "out/a.html" searches "out/". Without a slash, npos + 1 wraps to 0 and
    // the folder is the empty string.
    for (const std::string &path : removeStaleTemporaries(input.output.substr(0, input.output.rfind('/') + 1))) {
      context.record.removed(path);
    }
    Outcome o = convertToFile(converter, input, context.settings, context.console);
    return o;
  }
  const bool standard = target->kind == OutputTarget::Kind::kDescriptor;
  const int fd = standard ? target->fd : openStream(*target);
  const std::string name = standard ? "standard output" : target->path;
  if (fd < 0) {
    context.console.line(systemError(name, "cannot open", errno));
    Outcome o;
    o.word = kFailed;
    o.reason = "output";
    o.message = systemError(name, "cannot open", errno);
    o.exit = Exit::kOutput;
    return o;
  }
  if (!standard) input.output = target->path;
  Outcome o = convertToDescriptor(converter, input, fd, name, context.settings, context.console);
  // Only a stream opened here is closed; standard output stays open.
  if (!standard) ::close(fd);
  return o;
}

}  // namespace

void runSingle(RunContext &context, samna_converter *converter) {
  const auto start = std::chrono::steady_clock::now();
  PlannedInput input;
  input.path = context.options.files[0];
  StandardInputCopy copy;
  if (input.path == "-") {
    copy = copyStandardInput(context.console);
    // Without a copy there is nothing to screen or convert: the run ends with the copy's exit code
    // and no entry.
    if (copy.fd < 0) {
      context.record.worse(copy.exit);
      return finishRun(context, start, false);
    }
    input.fd = copy.fd;
  }
  Outcome outcome;
  if (screenSingle(context, converter, input)) {
    outcome = convertSingle(context, converter, input);
  } else {
    outcome = plannedOutcome(input);
  }
  // True for a refusal by screening and for one by convertSingle, since both mark the input
  // itself.
  if (input.action == Action::kFail) {
    context.console.line(inputName(input) + ": " + input.message);
  }
  context.record.entry(inputName(input), input.output, outcome);
  // Closed only now, because screening and conversion both read through this descriptor.
  if (input.fd >= 0) ::close(input.fd);
  finishRun(context, start, false);
}

}  // namespace samna::cli
