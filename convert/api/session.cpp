// SPDX-License-Identifier: BSD-2-Clause
#include "api/session.h"

#include <exception>
#include <new>

namespace samna::convert {
namespace {

#ifdef SAMNA_SINGLE_THREADED
constexpr bool kWalkBeside = false;
#else
constexpr bool kWalkBeside = true;
#endif

// The walk's confidence and findings first, as if it had run before the read; the read's own
// warnings after them under the same cap, and what either dropped stays counted.
void judge(const InfoReport &report, samna_result &result) {
  Warnings read = std::move(result.warnings);
  result.warnings = Warnings{};
  result.confidence = confidenceWord(report.confidence);
  if (report.confidence == Confidence::kNo) {
    result.warnings.add("note", "not a Samna document", -1, -1);
  }
  for (const Warning &w : report.findings.items) result.warnings.add(w.kind, w.message, w.streamOffset, w.fileOffset);
  result.warnings.dropped += report.findings.dropped;
  for (Warning &w : read.items) result.warnings.add(std::move(w.kind), std::move(w.message), w.streamOffset, w.fileOffset);
  result.warnings.dropped += read.dropped;
}

bool hasLimitWarning(const Warnings &warnings) {
  for (const Warning &w : warnings.items) {
    if (w.kind == "limit" && w.streamOffset >= 0) return true;
  }
  return false;
}

}  // namespace

// A build without threads (SAMNA_SINGLE_THREADED, the web's) walks the file in finish(), on the
// calling thread, before the read's warnings are put after its own.
Assessment::Assessment(InputFile &file, BlockShelf &shelf, const info::StreamLimit &limit)
    : file_(file), limit_(limit), own_(kWalkBeside ? file.another() : nullptr) {
  if (own_ == nullptr) return;
  try {
    shelf.reset(file.size);
    shelfFile_ = std::make_unique<ShelfFile>(file.file, shelf);
    shelf_ = &shelf;
    // The size as the open measured it: the hash read, on this thread, sets it again.
    const uint64_t size = file.size;
    walker_ = std::thread([this, size] { report_ = inspect(own_, size, limit_, shelf_); });
  } catch (const std::exception &) {
    shelfFile_.reset();
    shelf_ = nullptr;
    closeOwn();
  }
}

Assessment::~Assessment() {
  if (shelf_ != nullptr) shelf_->readerDone();
  if (walker_.joinable()) walker_.join();
  closeOwn();
}

void Assessment::closeOwn() {
  if (own_ != nullptr && own_->close != nullptr) own_->close(own_);
  own_ = nullptr;
}

const InfoReport &Assessment::finish() {
  if (finished_) return report_;
  finished_ = true;
  if (walker_.joinable()) {
    if (shelf_ != nullptr) shelf_->readerDone();
    walker_.join();
  } else {
    file_.rewind();
    report_ = inspect(file_.file, file_.size, limit_);
    file_.rewind();
  }
  closeOwn();
  return report_;
}

Session::Session(samna_converter *converter, const samna_input *input, const samna_options &options)
    : converter_(converter), use_(converter), options_(options) {
  if (use_.refusal() != nullptr) {
    result_.reset(use_.refusal());
    return;
  }
  result_.reset(new (std::nothrow) samna_result);
  if (result_ == nullptr) return;
  openInput(input, file_, false);
  result_->name = file_.name;
}

bool Session::start() {
  if (result_ == nullptr || use_.refusal() != nullptr) return false;
  if (file_.status != SAMNA_OK) {
    result_->status = file_.status;
    result_->message = file_.error;
    if (file_.reason != nullptr) result_->reason = file_.reason;
    return false;
  }
  limit_ = info::streamLimit(options_.max_stream, info::measureChain(file_.file, file_.size));
  file_.rewind();
  // The walk starts before the hash is read, so that it stays ahead of the filter's read.
  assessment_ = std::make_unique<Assessment>(file_, converter_->shelf(), limit_);
  if (!hashInput(file_)) {
    result_->status = file_.status;
    result_->message = file_.error;
    result_->reason = "unreadable";
    return false;
  }
  result_->bytesIn = file_.size;
  result_->sha256In = file_.sha256;
  guard_ = std::make_unique<ReadGuard>(assessment_->source(), &converter_->cancel, limit_.bytes);
  return true;
}

void Session::read(FilterCalls &calls) {
  const ReadSource source{assessment_->source(), file_.size, guard_.get()};
  if (readDocument(*converter_->filter, source, calls) == ReadStatus::kOutOfMemory) {
    result_->fail(SAMNA_ERROR_MEMORY, samna_status_message(SAMNA_ERROR_MEMORY));
  }
}

const InfoReport &Session::finish() {
  const InfoReport &report = assessment_->finish();
  judge(report, *result_);
  if (guard_ == nullptr) return report;
  if (guard_->stopped() == ReadGuard::Stop::kCancelled || converter_->cancel.requested()) {
    result_->fail(SAMNA_ERROR_CANCELLED, samna_status_message(SAMNA_ERROR_CANCELLED));
  } else if (guard_->stopped() == ReadGuard::Stop::kLimit && !hasLimitWarning(result_->warnings)) {
    // The walk did not get as far as the read: say so for the read.
    result_->warnings.add("limit", limit_.message(), static_cast<int64_t>(limit_.bytes), -1);
  }
  return report;
}

}  // namespace samna::convert
