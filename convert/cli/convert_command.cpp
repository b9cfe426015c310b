// SPDX-License-Identifier: BSD-2-Clause
#include "convert_command.h"

#include <samna/convert.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <thread>

#include "batch_run.h"
#include "batch_sources.h"
#include "messages.h"
#include "options_json.h"
#include "paths.h"
#include "run_record.h"
#include "signals.h"

namespace samna::cli {
namespace {

constexpr const char *kStandardInput = "-";
constexpr const char *kHelp = " (see 'samna convert --help')";

// Returns the exit code so that a check can report and leave in one statement.
Exit usage(Console &console, const std::string &message) {
  console.line(message + kHelp);
  return Exit::kUsage;
}

// Several inputs, -r, or an output that is a folder (or ends with a slash, naming one).
bool batchMode(const ConvertOptions &options) {
  // "out/" means a batch even before the folder exists, while "out" does so only if it is a folder
  // already. "-" is ruled out first, so it is never looked up as a folder.
  const std::string &output = options.output;
  return !options.folders.empty() || options.files.size() > 1 ||
         (!output.empty() && output != kStandardInput && (output.back() == '/' || isFolder(output)));
}

// An option that means something only for another format is a mistake, not a thing to ignore.
std::optional<std::string> misapplied(const ConvertOptions &options, int format) {
  // The format must be a known one, which checkUsage makes sure of before it calls this.
  const std::string name = samna_format_name(format);
  if (!options.width.empty() && format != SAMNA_FORMAT_TEXT) return "--width applies to text only, not to " + name;
  if (options.layout && format != SAMNA_FORMAT_TEXT) return "--layout applies to text only, not to " + name;
  if (options.offsets && format != SAMNA_FORMAT_EVENTS) return "--offsets applies to events only, not to " + name;
  return std::nullopt;
}

std::optional<Exit> checkBatch(const ConvertOptions &options, Console &console) {
  if (options.output.empty() || options.output == kStandardInput) {
    return usage(console, "-o FOLDER is needed with several inputs or -r");
  }
  for (const std::string &file : options.files) {
    if (file == kStandardInput) return usage(console, "- (standard input) converts only alone");
    // With -r a folder among the files is fine: walkedFolders adds it to the walk.
    if (options.folders.empty() && isFolder(file)) {
      return usage(console, file + ": is a folder (convert its files with -r)");
    }
  }
  // Several folders go each under its own name: two of one name would mix their files.
  const std::vector<std::string> folders = walkedFolders(options);
  std::set<std::string> names;
  for (const std::string &folder : folders) {
    // insert says false for a name already there: "a/docs" and "b/docs/" both come down to "docs"
    // and are refused. A single folder needs no test, as its contents go straight under the output
    // folder.
    if (folders.size() > 1 && !names.insert(lastName(folder)).second) {
      return usage(console, "two folders named " + lastName(folder) +
                                " would go to one place under -o: rename one, or convert them one at a time");
    }
  }
  return std::nullopt;
}

// The problems of the command line itself, found before anything is opened.
std::optional<Exit> checkUsage(ConvertOptions &options, Console &console) {
  std::string error;
  if (!readNumbers(options, error)) return usage(console, error);
  const int format = samna_format_from_name(options.to.c_str());
  // A negative number means an unknown name. This has to come before misapplied, which turns the
  // number back into a name.
  if (format < 0) return usage(console, "unknown format '" + options.to + "' (use one of " + formatNames() + ")");
  if (const auto wrong = misapplied(options, format)) return usage(console, *wrong);
  if (options.files.empty() && options.folders.empty()) {
    return usage(console, "nothing to convert: name a FILE, - for standard input, or -r DIR");
  }
  if (options.strict && !options.salvage.empty()) {
    return usage(console, "--strict and --salvage do not go together: every salvaged file has warnings");
  }
  // Past this point there is exactly one input: batchMode has ruled out folders and a second file,
  // and the test above an empty command line. That makes files[0] valid here and in runSingle.
  if (batchMode(options)) return checkBatch(options, console);
  if (isFolder(options.files[0])) return usage(console, options.files[0] + ": is a folder (convert its files with -r)");
  if (options.dryRun) return usage(console, "--dry-run plans a batch: give -o FOLDER with the inputs");
  return std::nullopt;
}

unsigned jobCount(const ConvertOptions &options) {
  if (options.jobs > 0) return options.jobs;
  // hardware_concurrency may return 0 when the number is not known; one worker is used then.
  return std::max(1u, std::thread::hardware_concurrency());
}

JobSettings jobSettings(const ConvertOptions &options) {
  JobSettings settings;
  settings.format = samna_format_from_name(options.to.c_str());
  // The defaults come first, since filling them in later would undo the settings below.
  samna_options_init(&settings.options, sizeof settings.options);
  settings.options.width = options.widthColumns;
  settings.options.offsets = options.offsets ? 1 : 0;
  settings.options.layout = options.layout ? SAMNA_LAYOUT_PLAIN : SAMNA_LAYOUT_OFF;
  settings.options.max_stream = options.streamLimit;
  settings.options.salvage = salvageMode(options.salvage);
  settings.strict = options.strict;
  return settings;
}

// A program the format needs is missing: the whole run's problem, said once.
std::optional<Exit> checkFormat(samna_converter *converter, int format, Console &console) {
  const Result check(samna_converter_check_format(converter, format));
  if (samna_result_status(check.get()) == SAMNA_OK) return std::nullopt;
  console.line(samna_result_message(check.get()));
  return exitForStatus(samna_result_status(check.get()));
}

}  // namespace

// Steps that can refuse the run come before those that leave traces: the command line, the
// converter and the format are checked before the report is opened. After that, failures of single
// inputs gather in the record, whose exit code is the result.
Exit runConvert(ConvertOptions &options, Console &console) {
  if (const auto exit = checkUsage(options, console)) return *exit;
  const unsigned jobs = jobCount(options);
  // In place before the first converter opens, because openConverter registers each usable one to
  // be cancelled by a signal.
  installSignalHandlers(jobs + 1);
  Exit exit = Exit::kOk;
  Converter converter = openConverter(options.filter, options.charset, console, exit);
  if (converter == nullptr) return exit;
  const JobSettings settings = jobSettings(options);
  // Done before the report is opened, so a missing program does not touch an existing report.
  if (const auto missing = checkFormat(converter.get(), settings.format, console)) return *missing;
  ReportWriter report;
  if (!options.report.empty() && !report.open(options.report, options.skipExisting)) {
    console.line(systemError(options.report, "cannot open", errno));
    return Exit::kOutput;
  }
  if (!report.header(converter.get(), SAMNA_TOOL_VERSION, optionsJson(options, jobs))) {
    console.line(systemError(options.report, "cannot write", errno));
    return Exit::kOutput;
  }
  RunRecord record(console, report, options.report);
  // A report that is continued may have lost an incomplete last line. The user is told on the
  // console, and the repair goes into the record too.
  if (report.cutBytes() != 0) {
    const std::string why = "a partial line of " + std::to_string(report.cutBytes()) +
                            " bytes that an earlier run left at the end of the report was cut off";
    console.line(options.report + ": " + why);
    record.repaired(options.report, why);
  }
  RunContext context{options, settings, console, record, jobs};
  // The same test that chose the checks in checkUsage chooses the kind of run, so runBatch can
  // rely on an output folder being named.
  if (batchMode(options)) {
    // A batch takes the converter over for its first worker; a single conversion only borrows it,
    // and it is freed when this function returns.
    runBatch(context, std::move(converter));
  } else {
    runSingle(context, converter.get());
  }
  return record.exit();
}

}  // namespace samna::cli
