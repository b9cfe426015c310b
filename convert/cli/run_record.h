// SPDX-License-Identifier: BSD-2-Clause
// What a run keeps as it goes: every entry's line in the report, the counts of the closing
// record and the summary, the worst exit code, and the file systems its outputs went to, which
// reach the disk before the closing record is written.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>

#include "console.h"
#include "exit_codes.h"
#include "file_job.h"
#include "report_writer.h"
#include "summary.h"

namespace samna::cli {

class RunRecord {
 public:
  RunRecord(Console &console, ReportWriter &report, const std::string &reportPath)
      : console_(console), report_(report), reportPath_(reportPath) {}

  // One entry's outcome: its report line, its count, its exit code.
  void entry(const std::string &path, const std::string &output, const Outcome &outcome);
  // A stale temporary removed.
  void removed(const std::string &path);
  // The report itself was mended before the run: what was done to it.
  void repaired(const std::string &reportPath, const std::string &what);
  void worse(Exit exit);

  // The outputs and the report on disk, then the closing record, written and on disk too.
  // False when something could not be written or synced (said on the console).
  bool close(bool interrupted, double seconds);

  Exit exit();
  Tally tally();
  bool reportFailed();

 private:
  void reportFailure(int error);  // with mutex_ held

  Console &console_;
  ReportWriter &report_;
  const std::string &reportPath_;
  std::mutex mutex_;
  Tally tally_;
  uint64_t planned_ = 0, removed_ = 0;
  Exit exit_ = Exit::kOk;
  bool reportFailed_ = false;
  std::set<dev_t> fileSystems_;
  std::set<std::string> syncedFolders_;  // one folder of each file system
};

}  // namespace samna::cli
