// SPDX-License-Identifier: BSD-2-Clause
#include "run_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "messages.h"
#include "verdict.h"

namespace samna::cli {
namespace {

// Keeps the state of a run under one lock: exit status, counts, folders to sync and the report's
// lines. entry(), removed() and repaired() add to it while the run goes on; close() ends it by
// syncing the outputs, then the report, then adding the summary. The first failure of the report
// is told on the console and stops further lines, while the counting continues.
std::string folderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  // "out.txt" gives ".", "/out.txt" gives "/" and not an empty string, "a/b.txt" gives "a".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One syncfs for the file system a folder lies on.
bool syncFileSystem(const std::string &folder) {
  // syncfs takes any open descriptor on the file system, so opening the folder for reading is
  // enough.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = syncfs(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

// Called with mutex_ held, so it must not lock. `error` is passed in because the console output
// may change errno.
void RunRecord::reportFailure(int error) {
  if (!reportFailed_) console_.line(systemError(reportPath_, "cannot write", error));
  reportFailed_ = true;
  exit_ = cli::worse(exit_, Exit::kOutput);
}

void RunRecord::entry(const std::string &path, const std::string &output, const Outcome &outcome) {
  // The line holds pointers to the caller's strings and result; they are used before this call
  // returns.
  ReportLine line;
  line.path = &path;
  line.status = outcome.word;
  line.reason = outcome.reason;
  line.message = &outcome.message;
  line.output = &output;
  line.outputWritten = outcome.outputWritten;
  line.result = outcome.result.get();
  std::lock_guard lock(mutex_);
  exit_ = cli::worse(exit_, outcome.exit);
  // A planned entry has its own count and stays out of the tally.
  if (std::strcmp(outcome.word, kPlanned) == 0) ++planned_;
  else tally_.add(outcome.word);
  if (outcome.outputWritten && !output.empty()) {
    struct stat info {};
    const std::string folder = folderOf(output);
    // One folder is kept per device, since syncfs covers the whole file system: with out/a and
    // out/b on one disk, only the first is remembered and close() syncs once.
    if (stat(folder.c_str(), &info) == 0 && fileSystems_.insert(info.st_dev).second) syncedFolders_.insert(folder);
  }
  if (!reportFailed_ && !report_.line(line)) reportFailure(errno);
}

void RunRecord::removed(const std::string &path) {
  static const std::string kNone;
  ReportLine line;
  line.record = "temporary";
  line.path = &path;
  line.status = kRemoved;
  line.reason = "stale-temporary";
  line.message = &kNone;
  std::lock_guard lock(mutex_);
  ++removed_;
  if (!reportFailed_ && !report_.line(line)) reportFailure(errno);
}

void RunRecord::repaired(const std::string &reportPath, const std::string &what) {
  ReportLine line;
  line.record = "report";
  line.path = &reportPath;
  line.status = "repaired";
  line.message = &what;
  std::lock_guard lock(mutex_);
  if (!reportFailed_ && !report_.line(line)) reportFailure(errno);
}

void RunRecord::worse(Exit exit) {
  std::lock_guard lock(mutex_);
  exit_ = cli::worse(exit_, exit);
}

bool RunRecord::close(bool interrupted, double seconds) {
  std::lock_guard lock(mutex_);
  bool ok = true;
  // A folder that cannot be synced does not stop the others or the summary; it shows in the exit
  // status and in the false returned at the end.
  for (const std::string &folder : syncedFolders_) {
    if (!syncFileSystem(folder)) {
      console_.line(systemError(folder, "cannot bring the outputs to the disk", errno));
      exit_ = cli::worse(exit_, Exit::kOutput);
      ok = false;
    }
  }
  if (reportFailed_) return false;
  // Synced once before the summary and once after it, so the summary cannot reach the disk ahead
  // of the lines it counts.
  if (!report_.sync()) {
    reportFailure(errno);
    return false;
  }
  samna_report_summary summary;
  samna_report_summary_init(&summary, sizeof summary);
  summary.converted = tally_.converted;
  summary.warnings = tally_.warnings;
  summary.skipped = tally_.skipped;
  summary.failed = tally_.failed;
  summary.planned = planned_;
  summary.removed = removed_;
  summary.interrupted = interrupted ? 1 : 0;
  summary.elapsed_seconds = seconds;
  if (!report_.summary(summary) || !report_.sync()) {
    reportFailure(errno);
    return false;
  }
  return ok;
}

Exit RunRecord::exit() {
  std::lock_guard lock(mutex_);
  return exit_;
}

// The copy is made under the lock, so its counts belong together.
Tally RunRecord::tally() {
  std::lock_guard lock(mutex_);
  return tally_;
}

bool RunRecord::reportFailed() {
  std::lock_guard lock(mutex_);
  return reportFailed_;
}

}  // namespace samna::cli
