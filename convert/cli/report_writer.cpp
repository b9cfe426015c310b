#include "report_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sinks.h"

namespace samna::cli {
namespace {

extern "C" int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

}  // namespace

ReportWriter::~ReportWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReportWriter::open(const std::string &path, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0666);
  return fd_ >= 0;
}

bool ReportWriter::flush(int written) {
  if (written != 0) {
    pending_.clear();
    errno = EIO;
    return false;
  }
  const int error = writeAll(fd_, pending_.data(), pending_.size());
  pending_.clear();
  errno = error;
  return error == 0;
}

bool ReportWriter::header(const samna_converter *converter, const char *toolVersion,
                          const std::string &optionsJson) {
  if (fd_ < 0) return true;
  std::lock_guard lock(mutex_);
  return flush(
      samna_report_header(converter, toolVersion, optionsJson.c_str(), appendTo, &pending_));
}

bool ReportWriter::line(const std::string &path, const char *word, const std::string *output,
                        const samna_result *result) {
  if (fd_ < 0) return true;
  std::lock_guard lock(mutex_);
  return flush(samna_report_line(path.c_str(), word, output != nullptr ? output->c_str() : nullptr,
                                 result, appendTo, &pending_));
}

}  // namespace samna::cli
