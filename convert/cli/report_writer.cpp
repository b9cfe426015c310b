// SPDX-License-Identifier: BSD-2-Clause
#include "report_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sinks.h"

namespace samna::cli {
namespace {

// Gathers each report line in memory through this callback, then writes it to the file and cuts it
// off again if that fails. open() comes first; without an open file header(), line(), summary()
// and sync() do nothing and return true. One mutex covers the shared buffer and the end of the
// file, so lines from several threads do not mix. Returning 0 tells the core that the bytes were
// taken.
extern "C" int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// The size of the report up to its last newline; -1 with errno set when it cannot be read.
off_t wholeLines(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return size;
  char buffer[4096];
  // Reads blocks backwards from the end, so a long report is not read whole: of 10000 bytes, first
  // 5904 to 10000, then 1808 to 5904.
  for (off_t end = size; end > 0;) {
    const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
    const ssize_t n = pread(fd, buffer, static_cast<size_t>(end - start), start);
    if (n <= 0) return -1;
    for (ssize_t i = n; i > 0; --i) {
      // The offset just after the newline, which is also the length to keep.
      if (buffer[i - 1] == '\n') return start + i;
    }
    end = start;
  }
  // No newline anywhere: the whole content is one partial line.
  return 0;
}

}  // namespace

ReportWriter::~ReportWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReportWriter::open(const std::string &path, bool append) {
  // Reading is needed as well, for the search for the last newline.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0 || !append) return fd_ >= 0;
  const off_t size = lseek(fd_, 0, SEEK_END);
  const off_t whole = wholeLines(fd_);
  // With 120 bytes and the last newline at offset 99, 100 bytes are kept and cut_ becomes 20.
  if (size < 0 || whole < 0 || (whole < size && ftruncate(fd_, whole) != 0)) return false;
  cut_ = static_cast<uint64_t>(size - whole);
  return true;
}

// The line goes out whole or not at all: a short or failed write is cut off again.
bool ReportWriter::writeWhole(int built) {
  // The core could not build the line. What it had delivered is dropped, and the file is not
  // touched.
  if (built != 0) {
    pending_.clear();
    errno = EIO;
    return false;
  }
  // Remembers where to cut if the write fails. In a report opened without O_APPEND the seek also
  // moves the position back to the end after an earlier cut, where writing on would leave a gap of
  // zero bytes.
  const off_t before = lseek(fd_, 0, SEEK_END);
  const int error = writeAll(fd_, pending_.data(), pending_.size());
  pending_.clear();
  if (error != 0 && before >= 0 && ftruncate(fd_, before) != 0) {
    // Nothing more can be done; the error said is the write's.
  }
  // Set last, because ftruncate() may have put its own error in errno.
  errno = error;
  return error == 0;
}

bool ReportWriter::header(const samna_converter *converter, const char *toolVersion, const std::string &optionsJson) {
  if (fd_ < 0) return true;
  std::lock_guard lock(mutex_);
  return writeWhole(samna_report_header(converter, toolVersion, optionsJson.c_str(), appendTo, &pending_));
}

bool ReportWriter::line(const ReportLine &line) {
  if (fd_ < 0) return true;
  // The entry only points into the strings of `line`, which must live until the call returns;
  // `path` must not be null. Filling it needs no lock, as the shared buffer is first used below.
  samna_report_entry entry;
  samna_report_entry_init(&entry, sizeof entry);
  entry.record = line.record;
  entry.path = line.path->c_str();
  entry.status = line.status;
  entry.reason = line.reason;
  entry.message = line.message != nullptr && !line.message->empty() ? line.message->c_str() : nullptr;
  entry.output = line.output != nullptr && !line.output->empty() ? line.output->c_str() : nullptr;
  entry.output_written = line.outputWritten ? 1 : 0;
  entry.result = line.result;
  std::lock_guard lock(mutex_);
  return writeWhole(samna_report_entry_write(&entry, appendTo, &pending_));
}

bool ReportWriter::summary(const samna_report_summary &summary) {
  if (fd_ < 0) return true;
  std::lock_guard lock(mutex_);
  return writeWhole(samna_report_summary_write(&summary, appendTo, &pending_));
}

bool ReportWriter::sync() {
  if (fd_ < 0) return true;
  std::lock_guard lock(mutex_);
  return fsync(fd_) == 0;
}

}  // namespace samna::cli
