#include "file_job.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "atomic_output.h"
#include "messages.h"
#include "paths.h"
#include "signals.h"
#include "sinks.h"
#include "stdin_input.h"
#include "verdict.h"

namespace samna::cli {
namespace {

constexpr const char *kStandardOutput = "standard output";

samna_input coreInput(const PlannedInput &input, const std::string &name) {
  if (input.fd >= 0) return {nullptr, input.fd, name.c_str()};
  return {input.path.c_str(), -1, nullptr};
}

Outcome failed(Exit exit, Result result = nullptr) {
  return {kFailed, exit, std::move(result), false};
}

// An input whose output an earlier input has already: never an overwrite.
Outcome collision(const PlannedInput &input, Console &console) {
  console.line(inputName(input) + ": output " + input.output + " is already the output of " +
               input.earlier);
  return failed(Exit::kOutput);
}

// A walked file that info rates as no Samna document is skipped, or under --strict fails.
std::optional<Outcome> screen(samna_converter *converter, const PlannedInput &input,
                              const JobSettings &settings, Console &console) {
  const std::string name = inputName(input);
  const samna_input in = coreInput(input, name);
  Result info(samna_info(converter, &in, 0, writeNowhere, nullptr));
  if (samna_result_status(info.get()) != SAMNA_OK) {
    printFailure(console, info.get());
    return failed(exitForStatus(samna_result_status(info.get())), std::move(info));
  }
  if (!notSamna(info.get())) return std::nullopt;
  // Skipped: nothing was converted, so the report gets no result (and no output).
  if (!settings.strict) return Outcome{kSkipped, Exit::kOk, nullptr, false};
  console.line(name + ": error: " + samna_status_message(SAMNA_ERROR_NOT_SAMNA));
  return failed(Exit::kNotSamna, std::move(info));
}

// Opens where the output goes: the temporary file beside the target, or standard output.
bool openOutput(const PlannedInput &input, AtomicOutput &file, FdSink &sink, Console &console) {
  if (input.output.empty()) {
    sink.fd = STDOUT_FILENO;
    return true;
  }
  if (sameFile(input.path, input.output)) {
    console.line(inputName(input) + ": output " + input.output + " is the input itself");
    return false;
  }
  if (!makeParentFolders(input.output) || !file.open(input.output)) {
    console.line(systemError(input.output, "cannot create", errno));
    return false;
  }
  sink.fd = file.fd();
  return true;
}

// The core's message for a failure, or its warnings.
void tell(const PlannedInput &input, const samna_result *result, bool strict, Console &console) {
  if (samna_result_status(result) != SAMNA_OK) return printFailure(console, result);
  printWarnings(console, inputName(input), result, strict);
}

Outcome finish(const PlannedInput &input, const JobSettings &settings, Result result,
               AtomicOutput &file, const FdSink &sink, Console &console) {
  const std::string &outputName = input.output.empty() ? kStandardOutput : input.output;
  // A signal also reaches the programs a format runs, so a failure after one is the signal's.
  const bool unfinished = samna_result_status(result.get()) != SAMNA_OK;
  if (sink.interrupted || (unfinished && interrupted())) {
    return {nullptr, Exit::kInterrupted, std::move(result), false};
  }
  if (sink.error != 0) {
    console.line(systemError(outputName, "cannot write", sink.error));
    return failed(Exit::kOutput, std::move(result));
  }
  const Verdict verdict = judge(result.get(), settings.strict);
  tell(input, result.get(), settings.strict, console);
  if (!verdict.keepOutput) return failed(verdict.exit, std::move(result));
  if (!input.output.empty() && !file.commit()) {
    console.line(systemError(outputName, "cannot write", errno));
    return failed(Exit::kOutput, std::move(result));
  }
  return {verdict.word, verdict.exit, std::move(result), !input.output.empty()};
}

}  // namespace

std::string inputName(const PlannedInput &input) {
  return input.fd >= 0 && input.path == "-" ? kStandardInputName : input.path;
}

Outcome runJob(samna_converter *converter, const PlannedInput &input, const JobSettings &settings,
               Console &console) {
  if (!input.earlier.empty()) return collision(input, console);
  if (settings.skipExisting && !input.output.empty() && exists(input.output)) {
    return {kSkipped, Exit::kOk, nullptr, true};
  }
  if (input.origin == Origin::kWalked) {
    if (auto outcome = screen(converter, input, settings, console)) return std::move(*outcome);
  }
  AtomicOutput file;
  FdSink sink;
  if (!openOutput(input, file, sink, console)) return failed(Exit::kOutput);
  const std::string name = inputName(input);
  const samna_input in = coreInput(input, name);
  Result result(
      samna_convert(converter, &in, settings.format, &settings.options, writeToFd, &sink));
  return finish(input, settings, std::move(result), file, sink, console);
}

}  // namespace samna::cli
