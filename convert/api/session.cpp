// SPDX-License-Identifier: BSD-2-Clause
#include "api/session.h"

#include <exception>
#include <new>
#include <optional>

#include "salvage/gap_marking.h"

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

void rewind(BlockFile *file) {
  if (file != nullptr && file->seek != nullptr) file->seek(file, VW_SEEK_SET, 0);
}

salvage::Mode salvageMode(int salvage) {
  return salvage == SAMNA_SALVAGE_ALL ? salvage::Mode::kAll : salvage::Mode::kChain;
}

// What salvage repaired comes before what the walk and the read found in the repaired view.
void prependRepairs(const Warnings &repairs, samna_result &result) {
  Warnings rest = std::move(result.warnings);
  result.warnings = Warnings{};
  for (const Warning &w : repairs.items) result.warnings.add(w.kind, w.message, w.streamOffset, w.fileOffset);
  result.warnings.dropped += repairs.dropped;
  for (Warning &w : rest.items) result.warnings.add(std::move(w.kind), std::move(w.message), w.streamOffset, w.fileOffset);
  result.warnings.dropped += rest.dropped;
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
Assessment::Assessment(InputFile &file, salvage::RepairedView *view, BlockShelf &shelf,
                       const info::StreamLimit &limit)
    : read_(view != nullptr ? view->file() : file.file),
      size_(view != nullptr ? view->size() : file.size),
      limit_(limit),
      own_(kWalkBeside ? file.another() : nullptr),
      walked_(view != nullptr && own_ != nullptr ? view->fileOver(own_) : own_) {
  if (walked_ == nullptr) return;
  try {
    shelf.reset(size_);
    shelfFile_ = std::make_unique<ShelfFile>(read_, shelf);
    shelf_ = &shelf;
    walker_ = std::thread([this] { report_ = inspect(walked_, size_, limit_, shelf_); });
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
    rewind(read_);
    report_ = inspect(read_, size_, limit_);
    rewind(read_);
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
  if (options_.salvage != SAMNA_SALVAGE_OFF) {
    view_ = salvage::RepairedView::build(file_.file, file_.size, salvageMode(options_.salvage));
    // Salvaged: read through a view that repaired something; a sound file reads as it is.
    result_->salvaged = view_ != nullptr && !view_->repairs().items.empty();
  }
  BlockFile *read = view_ != nullptr ? view_->file() : file_.file;
  limit_ = info::streamLimit(options_.max_stream,
                             info::measureChain(read, view_ != nullptr ? view_->size() : file_.size));
  rewind(read);
  file_.rewind();
  // The walk starts before the hash is read, so that it stays ahead of the filter's read.
  assessment_ = std::make_unique<Assessment>(file_, view_.get(), converter_->shelf(), limit_);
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
  const ReadSource source{assessment_->source(), assessment_->size(), guard_.get()};
  // Through a repaired view, the text is marked where it goes on across missing data.
  std::optional<salvage::GapMarking> marking;
  if (view_ != nullptr) marking.emplace(calls, *view_);
  FilterCalls &receiver = marking ? static_cast<FilterCalls &>(*marking) : calls;
  if (readDocument(*converter_->filter, source, receiver) == ReadStatus::kOutOfMemory) {
    result_->fail(SAMNA_ERROR_MEMORY, samna_status_message(SAMNA_ERROR_MEMORY));
  }
}

const InfoReport &Session::finish() {
  const InfoReport &report = assessment_->finish();
  judge(report, *result_);
  if (view_ != nullptr) prependRepairs(view_->repairs(), *result_);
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
