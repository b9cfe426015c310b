// Whether a file is a Samna document, and what is damaged or unusual in it: the core's own walk
// of the file, beside the filter's read of it or before it.
#include <exception>
#include <memory>

#include "api/session.h"
#include "info/info.h"

namespace samna::convert {
namespace {

void judge(const InfoReport &report, samna_result &result) {
  result.confidence = confidenceWord(report.confidence);
  if (report.confidence == Confidence::kNo) {
    result.warnings.add("note", "not a Samna document", -1, -1);
  }
  for (const Warning &w : report.findings.items) result.warnings.add(w.kind, w.message, w.streamOffset, w.fileOffset);
}

// One shelf for each thread that converts, kept from one file to the next: a conversion then
// maps no memory of its own, which threads converting side by side would wait on.
BlockShelf &threadShelf() {
  thread_local std::unique_ptr<BlockShelf> shelf;
  if (shelf == nullptr) shelf = std::make_unique<BlockShelf>();
  return *shelf;
}

}  // namespace

void assess(InputFile &file, samna_result &result) {
  file.rewind();
  const InfoReport report = inspect(file.file, file.size);
  file.rewind();
  judge(report, result);
}

Assessment::Assessment(InputFile &file) : file_(file), own_(file.another()) {
  if (own_ == nullptr) return;
  try {
    BlockShelf &shelf = threadShelf();
    shelf.reset(file.size);
    shelfFile_ = std::make_unique<ShelfFile>(file.file, shelf);
    shelf_ = &shelf;
    // The size as the open measured it: the hash read, on this thread, sets it again.
    const uint64_t size = file.size;
    walker_ = std::thread([this, size] { report_ = inspect(own_, size, shelf_); });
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

// The walk's warnings come first, as when it ran before the read: the read's are added after
// them under the same cap, and what either dropped stays counted.
void Assessment::finish(samna_result &result) {
  Warnings read = std::move(result.warnings);
  result.warnings = Warnings{};
  if (walker_.joinable()) {
    if (shelf_) shelf_->readerDone();
    walker_.join();
    judge(report_, result);
  } else {
    assess(file_, result);
  }
  closeOwn();
  for (Warning &w : read.items) result.warnings.add(std::move(w.kind), std::move(w.message), w.streamOffset, w.fileOffset);
  result.warnings.dropped += read.dropped;
}

}  // namespace samna::convert
