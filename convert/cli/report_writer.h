// SPDX-License-Identifier: BSD-2-Clause
// The migration report: the core writes its lines, this file keeps them whole. One line at a
// time under one lock, each written out as soon as it is complete; a line that cannot be
// written whole is cut off again, so that the report never holds half a line, and a report that
// is appended to first loses a half line an earlier run left at its end.
#pragma once

#include <samna/convert.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace samna::cli {

// One line of the report about an entry; see samna_report_entry.
struct ReportLine {
  const char *record = nullptr;  // null: "file"
  const std::string *path = nullptr;
  const char *status = nullptr;
  const char *reason = nullptr;
  const std::string *message = nullptr;  // null or empty: the reason's or the result's
  const std::string *output = nullptr;
  bool outputWritten = false;
  const samna_result *result = nullptr;
};

class ReportWriter {
 public:
  ReportWriter() = default;
  ~ReportWriter();
  ReportWriter(const ReportWriter &) = delete;
  ReportWriter &operator=(const ReportWriter &) = delete;

  // Opens `path`, truncated for a new run or appended to; false with errno set. On appending, a
  // partial line at the end is cut off: cutBytes() says how long it was.
  bool open(const std::string &path, bool append);
  bool active() const { return fd_ >= 0; }
  uint64_t cutBytes() const { return cut_; }

  // Each false with errno set when the line could not be written whole.
  bool header(const samna_converter *converter, const char *toolVersion, const std::string &optionsJson);
  bool line(const ReportLine &line);
  bool summary(const samna_report_summary &summary);
  // What has been written reaches the disk; false with errno set.
  bool sync();

 private:
  bool writeWhole(int built);

  std::mutex mutex_;
  std::string pending_;
  int fd_ = -1;
  uint64_t cut_ = 0;
};

}  // namespace samna::cli
