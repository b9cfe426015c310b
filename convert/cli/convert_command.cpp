#include "convert_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include <samna/convert.h>

#include "batch_run.h"
#include "messages.h"
#include "options_json.h"
#include "paths.h"
#include "signals.h"
#include "stdin_input.h"

namespace samna::cli {
namespace {

constexpr const char *kStandardInput = "-";

Exit usage(Console &console, const std::string &message) {
  console.line(message);
  return Exit::kUsage;
}

// Several inputs, -r, or an output that is a folder (or ends with a slash, naming one).
bool batchMode(const ConvertOptions &options) {
  const std::string &output = options.output;
  return !options.folders.empty() || options.files.size() > 1 ||
         (!output.empty() && output != kStandardInput &&
          (output.back() == '/' || isFolder(output)));
}

// The problems of the command line itself, found before anything is opened.
std::optional<Exit> checkUsage(const ConvertOptions &options, Console &console) {
  if (samna_format_from_name(options.to.c_str()) < 0) {
    return usage(console,
                 "unknown format '" + options.to + "' (use one of " + formatNames() + ")");
  }
  if (options.files.empty() && options.folders.empty()) {
    return usage(console, "nothing to convert: name a FILE, - for standard input, or -r DIR");
  }
  if (!batchMode(options)) {
    if (isFolder(options.files[0])) {
      return usage(console, options.files[0] + ": is a folder (convert its files with -r)");
    }
    return std::nullopt;
  }
  if (options.output.empty() || options.output == kStandardInput) {
    return usage(console, "-o FOLDER is needed with several inputs or -r");
  }
  for (const std::string &file : options.files) {
    if (file == kStandardInput) return usage(console, "- (standard input) converts only alone");
    if (options.folders.empty() && isFolder(file)) {
      return usage(console, file + ": is a folder (convert its files with -r)");
    }
  }
  return std::nullopt;
}

unsigned jobCount(const ConvertOptions &options) {
  if (options.jobs > 0) return options.jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

JobSettings jobSettings(const ConvertOptions &options) {
  JobSettings settings;
  settings.format = samna_format_from_name(options.to.c_str());
  settings.options.width = options.width;
  settings.options.offsets = options.offsets ? 1 : 0;
  settings.strict = options.strict;
  settings.skipExisting = options.skipExisting;
  return settings;
}

// One input to standard output or to the file -o names.
Exit runSingle(RunContext &context, samna_converter *converter) {
  const ConvertOptions &options = context.options;
  PlannedInput input;
  input.path = options.files[0];
  if (options.output != kStandardInput) input.output = options.output;
  if (input.path == kStandardInput) {
    const StandardInputCopy copy = copyStandardInput(context.console);
    if (copy.fd < 0) return copy.exit;
    input.fd = copy.fd;
  }
  Outcome outcome = runJob(converter, input, context.settings, context.console);
  if (input.fd >= 0) ::close(input.fd);
  Exit exit = outcome.exit;
  reportOutcome(context, input, outcome, exit);
  return interrupted() ? Exit::kInterrupted : exit;
}

}  // namespace

Exit runConvert(const ConvertOptions &options, Console &console) {
  if (const auto exit = checkUsage(options, console)) return *exit;
  const unsigned jobs = jobCount(options);
  installSignalHandlers(jobs + 1);
  Exit exit = Exit::kOk;
  Converter converter = openConverter(options.filter, options.charset, console, exit);
  if (converter == nullptr) return exit;
  ReportWriter report;
  if (!options.report.empty() && !report.open(options.report, options.skipExisting)) {
    console.line(systemError(options.report, "cannot open", errno));
    return Exit::kOutput;
  }
  if (!report.header(converter.get(), SAMNA_TOOL_VERSION, optionsJson(options, jobs))) {
    console.line(systemError(options.report, "cannot write", errno));
    return Exit::kOutput;
  }
  const JobSettings settings = jobSettings(options);
  RunContext context{options, settings, console, report, jobs};
  if (!batchMode(options)) return runSingle(context, converter.get());
  return runBatch(context, std::move(converter));
}

}  // namespace samna::cli
