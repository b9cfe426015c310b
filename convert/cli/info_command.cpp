// SPDX-License-Identifier: BSD-2-Clause
#include "info_command.h"

#include <unistd.h>

#include "core.h"
#include "messages.h"
#include "sinks.h"
#include "stdin_input.h"

namespace samna::cli {
namespace {

constexpr const char *kStandardInput = "-";

// One description per input; in JSON one line per input, an error object for one that cannot
// be read (the core writes it), so that lines and inputs pair up.
Exit describe(samna_converter *converter, const samna_input &input, const InfoOptions &options, Console &console) {
  FdSink sink{STDOUT_FILENO};
  samna_options core;
  samna_options_init(&core, sizeof core);
  core.max_stream = options.streamLimit;
  core.salvage = salvageMode(options.salvage);
  const Result result(samna_info_with(converter, &input, options.json ? 1 : 0, &core, writeToFd, &sink));
  if (sink.error != 0) {
    console.line(systemError("standard output", "cannot write", sink.error));
    return Exit::kOutput;
  }
  const int status = samna_result_status(result.get());
  if (status == SAMNA_OK) return Exit::kOk;
  console.line(samna_result_message(result.get()));
  return exitForStatus(status);
}

Exit describeFile(samna_converter *converter, const std::string &path, const InfoOptions &options, Console &console) {
  if (path != kStandardInput) {
    const samna_input input{path.c_str(), -1, nullptr};
    return describe(converter, input, options, console);
  }
  const StandardInputCopy copy = copyStandardInput(console);
  if (copy.fd < 0) return copy.exit;
  const samna_input input{nullptr, copy.fd, kStandardInputName};
  const Exit exit = describe(converter, input, options, console);
  ::close(copy.fd);
  return exit;
}

}  // namespace

Exit runInfo(InfoOptions &options, Console &console) {
  std::string error;
  if (options.files.empty()) {
    console.line("nothing to describe: name a FILE, or - for standard input (see 'samna info --help')");
    return Exit::kUsage;
  }
  if (!readNumbers(options, error)) {
    console.line(error + " (see 'samna info --help')");
    return Exit::kUsage;
  }
  Exit exit = Exit::kOk;
  Converter converter = openConverter(options.filter, options.charset, console, exit);
  if (converter == nullptr) return exit;
  for (size_t i = 0; i < options.files.size(); ++i) {
    // Descriptions for people are set apart by a blank line; JSON goes one object a line.
    if (i > 0 && !options.json) writeAll(STDOUT_FILENO, "\n", 1);
    exit = worse(exit, describeFile(converter.get(), options.files[i], options, console));
  }
  return exit;
}

}  // namespace samna::cli
