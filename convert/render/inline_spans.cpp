#include "render/inline_spans.h"

#include <algorithm>

namespace samna::convert {
namespace {

constexpr Attrs bitAt(size_t k) { return static_cast<Attrs>(1u << k); }

}  // namespace

const std::vector<SpanToken> &SpanNester::nest(std::span<const AttrSegment> segments) {
  tokens_.clear();
  depth_ = 0;
  computeEnds(segments);
  for (size_t s = 0; s < segments.size(); ++s) {
    const Attrs attrs = segments[s].attrs;
    size_t keep = 0;
    while (keep < depth_ && (attrs & stack_[keep].bit) != 0) ++keep;
    closeFrom(keep, segments[s].begin);
    openMissing(s, attrs, segments[s].begin);
  }
  closeFrom(0, segments.empty() ? 0 : segments.back().end);
  return tokens_;
}

void SpanNester::computeEnds(std::span<const AttrSegment> segments) {
  ends_.resize(segments.size());
  for (size_t s = segments.size(); s-- > 0;) {
    for (size_t k = 0; k < kBits; ++k) {
      const Attrs bit = bitAt(k);
      const bool goesOn = s + 1 < segments.size() && (segments[s + 1].attrs & bit) != 0;
      ends_[s][k] = (segments[s].attrs & bit) == 0 ? 0 : goesOn ? ends_[s + 1][k] : segments[s].end;
    }
  }
}

void SpanNester::closeFrom(size_t depth, uint32_t at) {
  while (depth_ > depth) {
    const Open open = stack_[--depth_];
    const auto index = static_cast<uint32_t>(tokens_.size());
    tokens_[open.token].partner = index;
    tokens_.push_back({at, open.bit, false, open.token});
  }
}

void SpanNester::openMissing(size_t segment, Attrs attrs, uint32_t at) {
  Attrs open = 0;
  for (size_t d = 0; d < depth_; ++d) open |= stack_[d].bit;
  std::array<size_t, kBits> order{};
  size_t count = 0;
  for (size_t k = 0; k < kBits; ++k) {
    if ((attrs & bitAt(k)) != 0 && (open & bitAt(k)) == 0) order[count++] = k;
  }
  // The span that lasts longest goes outside; equal ones in bit order.
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](size_t a, size_t b) { return ends_[segment][a] > ends_[segment][b]; });
  for (size_t i = 0; i < count; ++i) {
    stack_[depth_++] = {bitAt(order[i]), static_cast<uint32_t>(tokens_.size())};
    tokens_.push_back({at, bitAt(order[i]), true, 0});
  }
}

}  // namespace samna::convert
