// SPDX-License-Identifier: BSD-2-Clause
#include <algorithm>
#include <limits>
#include <type_traits>

#include "salvage/salvage.h"
#include "salvage/view_plan.h"

namespace samna::convert::salvage {

// A BlockFile over the view with a position of its own; the operations find it from the
// BlockFile, which comes first.
struct RepairedView::Reader {
  // Has to stay the first member: of() turns the BlockFile pointer it is handed straight into a
  // Reader pointer.
  BlockFile ops{};
  const ViewPlan *plan = nullptr;
  BlockFile *inner = nullptr;
  uint64_t position = 0;

  static Reader &of(BlockFile *file) { return *reinterpret_cast<Reader *>(file); }

  static int32_t close(BlockFile *) { return 0; }

  // On failure the count stays 0 and the position does not move, so the same read can be tried
  // again. At the end of the view it succeeds with 0 bytes.
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
    Reader &r = of(file);
    *got = 0;
    const int64_t n = r.plan->read(r.inner, r.position, static_cast<uint8_t *>(buffer), wanted);
    if (n < 0) return -1;
    *got = static_cast<uint32_t>(n);
    r.position += static_cast<uint64_t>(n);
    return 0;
  }

  // An offset from the start is taken as unsigned, so it reaches past 2 GiB; the other two are
  // signed. From position 1000, a step of -1000 lands on 0, while -1001 fails and leaves the
  // position alone. A target past the end of the view is accepted, and reads there give 0 bytes.
  static int32_t seek(BlockFile *file, uint32_t whence, int32_t offset) {
    Reader &r = of(file);
    int64_t target = 0;
    switch (whence) {
      case VW_SEEK_SET: target = static_cast<uint32_t>(offset); break;
      case VW_SEEK_CUR: target = static_cast<int64_t>(r.position) + offset; break;
      case VW_SEEK_END: target = static_cast<int64_t>(r.plan->size()) + offset; break;
      default: return -1;
    }
    if (target < 0 || target > std::numeric_limits<uint32_t>::max()) return -1;
    r.position = static_cast<uint64_t>(target);
    return 0;
  }

  static int32_t tell(BlockFile *file, uint32_t *position) {
    const Reader &r = of(file);
    if (r.position > std::numeric_limits<uint32_t>::max()) return -1;
    *position = static_cast<uint32_t>(r.position);
    return 0;
  }
};

// The first reader is made here and is the one file() returns. fileOver copies the pointer out of
// plan_, so plan_ must be set before the body runs.
RepairedView::RepairedView(std::unique_ptr<ViewPlan> plan, BlockFile *file) : plan_(std::move(plan)) { fileOver(file); }

// Defined here because the members' unique_ptrs need the whole of Reader and ViewPlan to delete
// them, and the header only declares both.
RepairedView::~RepairedView() = default;

std::unique_ptr<RepairedView> RepairedView::build(BlockFile *file, uint64_t size, Mode mode) {
  const FileSurvey survey = surveyFile(file, size);
  ChainPlan plan = planChain(survey, mode);
  // Asks the planned blocks, not the whole survey: text in a block the plan leaves out does not
  // count. It must come before the plan is moved away; an empty order ends here too.
  const bool text = std::any_of(plan.order.begin(), plan.order.end(),
                                [&](const PlannedBlock &b) { return survey.block(b.block).holdsText; });
  if (!text) return nullptr;
  std::unique_ptr<ViewPlan> view = ViewPlan::make(survey, std::move(plan));
  if (view == nullptr) return nullptr;
  return std::unique_ptr<RepairedView>(new RepairedView(std::move(view), file));
}

BlockFile *RepairedView::file() { return &readers_.front()->ops; }

BlockFile *RepairedView::fileOver(BlockFile *inner) {
  static_assert(std::is_standard_layout_v<Reader>, "a BlockFile pointer is a Reader pointer");
  auto reader = std::make_unique<Reader>();
  reader->ops.close = Reader::close;
  reader->ops.read = Reader::read;
  reader->ops.seek = Reader::seek;
  reader->ops.tell = Reader::tell;
  reader->plan = plan_.get();
  reader->inner = inner;
  // Each Reader has its own allocation, so the BlockFile pointers handed out earlier stay good
  // when the vector grows.
  readers_.push_back(std::move(reader));
  return &readers_.back()->ops;
}

uint64_t RepairedView::size() const { return plan_->size(); }
const Warnings &RepairedView::repairs() const { return plan_->repairs(); }
const Stats &RepairedView::stats() const { return plan_->stats(); }
bool RepairedView::startsAfterGap(uint32_t block) const { return plan_->startsAfterGap(block); }
bool RepairedView::gapBetween(uint32_t from, uint32_t to) const { return plan_->gapBetween(from, to); }
bool RepairedView::synthetic(uint32_t block) const { return plan_->synthetic(block); }

}  // namespace samna::convert::salvage
