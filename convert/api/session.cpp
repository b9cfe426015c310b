// SPDX-License-Identifier: BSD-2-Clause
#include "api/session.h"

#include <new>
#include <optional>

#include "salvage/gap_marking.h"

namespace samna::convert {
namespace {

// A file this large is walked beside the read: below it, handing the walk over costs more than
// it saves.
constexpr uint64_t kWalkBesideBytes = 1u << 16;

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
  for (Warning &w : read.items)
    result.warnings.add(std::move(w.kind), std::move(w.message), w.streamOffset, w.fileOffset);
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
  for (Warning &w : rest.items)
    result.warnings.add(std::move(w.kind), std::move(w.message), w.streamOffset, w.fileOffset);
  result.warnings.dropped += rest.dropped;
}

bool hasLimitWarning(const Warnings &warnings) {
  for (const Warning &w : warnings.items) {
    if (w.kind == "limit" && w.streamOffset >= 0) return true;
  }
  return false;
}

}  // namespace

// Without a side thread (SAMNA_SINGLE_THREADED, the web's build, takes none), the file is walked
// in finish(), on the calling thread, before the read's warnings are put after its own.
Assessment::Assessment(InputFile &file, salvage::RepairedView *view, BlockFile *read, uint64_t size,
                       const FileImage &image, const info::StreamLimit &limit, Sha256 *hash, SideThread &side)
    : read_(read), size_(size), image_(image), view_(view), limit_(limit), side_(side) {
  if (size_ < kWalkBesideBytes) return;
  // A reader of its own for what lies beyond the image, and for a position of its own in the view.
  if (view != nullptr || !image.whole()) {
    own_ = file.another();
    if (own_ == nullptr) return;
  }
  walked_ = own_;
  walkedImage_ = image.bytes();
  if (view != nullptr) {
    ownImage_ = std::make_unique<ImageFile>(own_, image);
    walked_ = view->fileOver(ownImage_->file());
    walkedImage_ = {};
  }
  hash_ = hash;
  job_ = side_.post({&Assessment::walkBeside, this});
  if (job_ == 0) {
    hash_ = nullptr;
    closeOwn();
  }
}

Assessment::~Assessment() {
  side_.waitFor(job_);
  closeOwn();
}

void Assessment::closeOwn() {
  if (own_ != nullptr && own_->close != nullptr) own_->close(own_);
  own_ = nullptr;
}

void Assessment::walk(BlockFile *file, std::span<const uint8_t> image) {
  report_ = inspect(file, size_, limit_, image);
}

void Assessment::walkBeside(void *assessment) {
  auto &self = *static_cast<Assessment *>(assessment);
  self.walk(self.walked_, self.walkedImage_);
  if (self.hash_ != nullptr) self.hash_->update(self.image_.bytes().data(), self.image_.bytes().size());
}

const InfoReport &Assessment::finish() {
  if (finished_) return report_;
  finished_ = true;
  if (job_ != 0) {
    side_.waitFor(job_);
  } else {
    rewind(read_);
    walk(read_, view_ != nullptr ? std::span<const uint8_t>() : image_.bytes());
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
  if (converter_->hashes) hash_ = std::make_unique<Sha256>();
  if (!loadImage(file_, image_)) return failUnreadable();
  imageFile_ = std::make_unique<ImageFile>(file_.file, image_);
  BlockFile *base = imageFile_->file();
  if (options_.salvage != SAMNA_SALVAGE_OFF) {
    view_ = salvage::RepairedView::build(base, file_.size, salvageMode(options_.salvage));
    // Salvaged: read through a view that repaired something; a sound file reads as it is.
    result_->salvaged = view_ != nullptr && !view_->repairs().items.empty();
  }
  BlockFile *read = view_ != nullptr ? view_->file() : base;
  const uint64_t size = view_ != nullptr ? view_->size() : file_.size;
  limit_ = info::streamLimit(options_.max_stream, info::measureChain(read, size));
  rewind(read);
  file_.rewind();
  // The rest of a file the image does not hold whole is hashed on this thread, after the image.
  assessment_ = std::make_unique<Assessment>(file_, view_.get(), read, size, image_, limit_,
                                             image_.whole() ? hash_.get() : nullptr, converter_->walking);
  if (hash_ == nullptr) {
    file_.sha256 = kHashLeftToCaller;
  } else if (!assessment_->hashes() && !hashInput(file_, image_, *hash_)) {
    return failUnreadable();
  }
  result_->bytesIn = file_.size;
  guard_ = std::make_unique<ReadGuard>(read, &converter_->cancel, limit_.bytes);
  return true;
}

bool Session::failUnreadable() {
  result_->status = file_.status;
  result_->message = file_.error;
  result_->reason = "unreadable";
  return false;
}

void Session::read(FilterCalls &calls) {
  const ReadSource source{guard_->file(), view_ != nullptr ? view_->size() : file_.size, guard_.get()};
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
  if (assessment_->hashes()) file_.sha256 = hash_->hex();
  result_->sha256In = file_.sha256;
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
