// SPDX-License-Identifier: BSD-2-Clause
#include "file_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "atomic_output.h"
#include "messages.h"
#include "paths.h"
#include "signals.h"
#include "sinks.h"
#include "spool.h"
#include "stdin_input.h"
#include "verdict.h"

namespace samna::cli {
namespace {

// Takes one input through the core and turns the way it ended into an Outcome. convertToFile() and
// convertToDescriptor() share one path: prepare a place for the bytes, run convert() into an
// FdSink, judge the result, report on the console, and release the output only when the verdict
// keeps it. The order of the checks decides which cause is named: a signal first, then a failed
// write, then the core's status and warnings. The place differs: an AtomicOutput put in place by
// commit(), or a descriptor written directly or, under --strict, filled from a Spool.
samna_input coreInput(const PlannedInput &input, const std::string &name) {
  // The struct only borrows the text of name and path, so both must outlive the core's call;
  // convert() keeps the name in a local for that.
  if (input.fd >= 0) return {nullptr, input.fd, name.c_str()};
  return {input.path.c_str(), -1, nullptr};
}

// Errors that no other file of the run would escape.
bool runWideError(int error) { return error == ENOSPC || error == EDQUOT || error == EROFS; }

Outcome failed(Exit exit, const char *reason, std::string message, Result result = nullptr) {
  Outcome o;
  o.word = kFailed;
  o.reason = reason;
  o.message = std::move(message);
  o.exit = exit;
  o.result = std::move(result);
  return o;
}

// A full disk (ENOSPC) also sets runWide, as the next file would meet it too; ENAMETOOLONG
// concerns this one name, so it has its own reason and leaves runWide false.
Outcome outputFailure(const std::string &outputName, const char *what, int error, Result result = nullptr) {
  Outcome o = failed(Exit::kOutput, error == ENAMETOOLONG ? "name-too-long" : "output",
                     systemError(outputName, what, error), std::move(result));
  o.runWide = runWideError(error);
  return o;
}

Result convert(samna_converter *converter, const PlannedInput &input, const JobSettings &settings, FdSink &sink) {
  const std::string name = inputName(input);
  const samna_input in = coreInput(input, name);
  return Result(samna_convert_with(converter, &in, settings.format, &settings.options, writeToFd, &sink));
}

// What the conversion came to, before its output is put in place: a signal or a cancel, a
// failed write, a failed status, or under --strict a warning; else its verdict.
struct Judged {
  // Stays at this failure when interrupted is set, because judgeConversion() returns before
  // judging; callers look at interrupted first.
  Verdict verdict{kFailed, Exit::kFailure, false};
  bool interrupted = false;
};

// Leaves sink.error to the callers, who must test it before they use the verdict. A conversion
// that ended with SAMNA_OK is kept even if a signal came late, unless the sink itself was
// interrupted.
Judged judgeConversion(const samna_result *result, const FdSink &sink, const JobSettings &settings) {
  Judged j;
  const int status = samna_result_status(result);
  // A signal also reaches the programs a format runs, so a failure after one is the signal's.
  if (sink.interrupted || status == SAMNA_ERROR_CANCELLED || (status != SAMNA_OK && interrupted())) {
    j.interrupted = true;
    return j;
  }
  j.verdict = judge(result, settings.strict);
  return j;
}

// A failed status prints the core's message alone; warnings are listed only for a conversion that
// succeeded.
void tell(const PlannedInput &input, const samna_result *result, bool strict, Console &console) {
  if (samna_result_status(result) != SAMNA_OK) return printFailure(console, result);
  printWarnings(console, inputName(input), result, strict);
}

Outcome interruptedOutcome(Result result) {
  return failed(Exit::kInterrupted, "interrupted", "stopped by a signal before it was finished", std::move(result));
}

// Leaves message empty, so the reason speaks for it, and outputWritten false until convertToFile()
// has committed.
Outcome fromVerdict(const Verdict &v, Result result) {
  Outcome o;
  o.word = v.word;
  o.reason = v.reason;
  o.exit = v.exit;
  o.result = std::move(result);
  return o;
}

}  // namespace

// A descriptor alone does not make an input standard input: one with another path keeps that path
// as its name.
std::string inputName(const PlannedInput &input) {
  return input.fd >= 0 && input.path == "-" ? kStandardInputName : input.path;
}

// Any action but kSkip comes out as failed, so this is only for inputs that the plan has already
// ruled out.
Outcome plannedOutcome(const PlannedInput &input) {
  Outcome o;
  o.word = input.action == Action::kSkip ? kSkipped : kFailed;
  o.reason = input.reason;
  o.message = input.message;
  o.exit = input.exit;
  return o;
}

Outcome convertToFile(samna_converter *converter, const PlannedInput &input, const JobSettings &settings,
                      Console &console) {
  AtomicOutput file;
  // The parent folders must exist before the temporary file can be opened. errno is read at once
  // after whichever step failed, before anything else can change it.
  if (!makeParentFolders(input.output) || !file.open(input.output, input.replaces)) {
    Outcome o = outputFailure(input.output, "cannot create", errno);
    console.line(o.message);
    return o;
  }
  FdSink sink{file.fd()};
  Result result = convert(converter, input, settings, sink);
  const Judged judged = judgeConversion(result.get(), sink, settings);
  // This and the other returns before commit() leave the output name as it was, so a half-written
  // conversion never takes its place.
  if (judged.interrupted) return interruptedOutcome(std::move(result));
  // Tested before the status is reported, so that the user reads the system's reason, such as a
  // full disk, and not the status the core ended with because of it.
  if (sink.error != 0) {
    console.line(systemError(input.output, "cannot write", sink.error));
    return outputFailure(input.output, "cannot write", sink.error, std::move(result));
  }
  tell(input, result.get(), settings.strict, console);
  if (!judged.verdict.keepOutput) return fromVerdict(judged.verdict, std::move(result));
  // The disk starts on the output now, while the next file converts: the run's sync at its end
  // then finds little left to write. Only a start: nothing waits for it, and a failure shows there.
  ::sync_file_range(file.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  if (!file.commit()) {
    // Saved first, since building the messages and writing to the console may change errno.
    const int error = errno;
    if (error == EEXIST) {
      const std::string why = "output " + input.output +
                              " appeared meanwhile, or the file system takes another "
                              "name for the same: it is not replaced";
      console.line(inputName(input) + ": " + why);
      return failed(Exit::kOutput, "collision", why, std::move(result));
    }
    console.line(systemError(input.output, "cannot write", error));
    return outputFailure(input.output, "cannot write", error, std::move(result));
  }
  Outcome o = fromVerdict(judged.verdict, std::move(result));
  o.outputWritten = true;
  return o;
}

// Bytes sent to a pipe cannot be called back, so under --strict they wait in the spool until the
// verdict is known. Otherwise they go to fd as they are made, and a later failure can leave part
// of the output there. The descriptor stays open for the caller.
Outcome convertToDescriptor(samna_converter *converter, const PlannedInput &input, int fd,
                            const std::string &outputName, const JobSettings &settings, Console &console) {
  Spool spool;
  const bool held = settings.strict;
  // Fails with kFailure and not kOutput, since the destination has not been touched; the result
  // stays null because nothing was read.
  if (held && !spool.open()) {
    console.line(systemError(outputName, "cannot hold the output back", errno));
    return failed(Exit::kFailure, "output", "cannot make a temporary file to hold the output back");
  }
  FdSink sink{held ? spool.fd() : fd};
  Result result = convert(converter, input, settings, sink);
  const Judged judged = judgeConversion(result.get(), sink, settings);
  if (judged.interrupted) return interruptedOutcome(std::move(result));
  if (sink.error != 0) {
    console.line(systemError(outputName, "cannot write", sink.error));
    return outputFailure(outputName, "cannot write", sink.error, std::move(result));
  }
  tell(input, result.get(), settings.strict, console);
  if (!judged.verdict.keepOutput) return fromVerdict(judged.verdict, std::move(result));
  if (held) {
    // copyTo() returns the error number itself, 0 for success, so errno plays no part here.
    if (const int error = spool.copyTo(fd); error != 0) {
      console.line(systemError(outputName, "cannot write", error));
      return outputFailure(outputName, "cannot write", error, std::move(result));
    }
  }
  // outputWritten stays false even after a success, as it stands for a file put in place on disk.
  return fromVerdict(judged.verdict, std::move(result));
}

}  // namespace samna::cli
