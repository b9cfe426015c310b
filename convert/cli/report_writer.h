// The migration report: the core writes its lines, this file keeps them whole. One line at a
// time under one lock, each written out as soon as it is complete.
#pragma once

#include <mutex>
#include <string>

#include <samna/convert.h>

namespace samna::cli {

class ReportWriter {
 public:
  ReportWriter() = default;
  ~ReportWriter();
  ReportWriter(const ReportWriter &) = delete;
  ReportWriter &operator=(const ReportWriter &) = delete;

  // Opens `path`, truncated for a new run or appended to; false with errno set.
  bool open(const std::string &path, bool append);
  bool active() const { return fd_ >= 0; }

  // False with errno set when the line could not be written.
  bool header(const samna_converter *converter, const char *toolVersion,
              const std::string &optionsJson);
  // output: null for none; result: null when no conversion was tried.
  bool line(const std::string &path, const char *word, const std::string *output,
            const samna_result *result);

 private:
  bool flush(int written);

  std::mutex mutex_;
  std::string pending_;
  int fd_ = -1;
};

}  // namespace samna::cli
