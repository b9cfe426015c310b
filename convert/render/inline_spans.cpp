// SPDX-License-Identifier: BSD-2-Clause
#include "render/inline_spans.h"

#include <algorithm>

namespace samna::convert {
namespace {

constexpr Attrs bitAt(size_t k) { return static_cast<Attrs>(1u << k); }

}  // namespace

// The returned tokens stay valid until the next call of nest(), which clears and refills the same
// vector.
const std::vector<SpanToken> &SpanNester::nest(std::span<const AttrSegment> segments) {
  tokens_.clear();
  keep_ = true;
  run(segments);
  return tokens_;
}

void SpanNester::walk(std::span<const AttrSegment> segments, Emit emit, void *context) {
  keep_ = false;
  emit_ = emit;
  context_ = context;
  run(segments);
}

void SpanNester::run(std::span<const AttrSegment> segments) {
  segments_ = segments;
  count_ = 0;
  depth_ = 0;
  // The cached stretches are indices into the previous call's segments and would give wrong ends
  // for these.
  stretchKnown_.fill(false);
  for (size_t s = 0; s < segments.size(); ++s) {
    const Attrs attrs = segments[s].attrs;
    // Counts the outermost spans that go on. The first one that ends takes all spans inside it
    // along, and openMissing() reopens those still wanted: bold over 0-4 and italic over 2-6 close
    // both at 4, then open italic again.
    size_t keep = 0;
    while (keep < depth_ && (attrs & stack_[keep].bit) != 0) ++keep;
    closeFrom(keep, segments[s].begin);
    openMissing(s, attrs, segments[s].begin);
  }
  closeFrom(0, segments.empty() ? 0 : segments.back().end);
}

void SpanNester::put(const SpanToken &token) {
  // Callers read count_ before calling put(), when it is still the index this token will get.
  ++count_;
  if (keep_) tokens_.push_back(token);
  else emit_(context_, token);
}

// Where the unbroken stretch of bit k that holds `segment` ends. Segments are asked for in
// order, so each stretch is looked through once.
uint32_t SpanNester::stretchEnd(size_t segment, size_t k) {
  // A span reopened in mid-stretch finds its end here without a new search. The segment asked for
  // must itself carry bit k.
  if (!stretchKnown_[k] || segment > stretchLast_[k]) {
    size_t last = segment;
    while (last + 1 < segments_.size() && (segments_[last + 1].attrs & bitAt(k)) != 0) ++last;
    stretchLast_[k] = last;
    stretchEnd_[k] = segments_[last].end;
    stretchKnown_[k] = true;
  }
  return stretchEnd_[k];
}

void SpanNester::closeFrom(size_t depth, uint32_t at) {
  while (depth_ > depth) {
    const Open open = stack_[--depth_];
    // The closing token is about to be put, so count_ is its index.
    if (keep_) tokens_[open.token].partner = count_;
    put({at, open.bit, false, open.token});
  }
}

void SpanNester::openMissing(size_t segment, Attrs attrs, uint32_t at) {
  Attrs open = 0;
  // After closeFrom() the stack holds only bits that this segment has too, so these need no new
  // token.
  for (size_t d = 0; d < depth_; ++d) open |= stack_[d].bit;
  std::array<size_t, kBits> order{};
  std::array<uint32_t, kBits> ends{};
  size_t count = 0;
  for (size_t k = 0; k < kBits; ++k) {
    if ((attrs & bitAt(k)) != 0 && (open & bitAt(k)) == 0) {
      ends[k] = stretchEnd(segment, k);
      order[count++] = k;
    }
  }
  // The span that lasts longest goes outside; equal ones in bit order.
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](size_t a, size_t b) { return ends[a] > ends[b]; });
  for (size_t i = 0; i < count; ++i) {
    stack_[depth_++] = {bitAt(order[i]), count_};
    // The partner is 0 until closeFrom() fills it in, which happens only when tokens are kept.
    put({at, bitAt(order[i]), true, 0});
  }
}

}  // namespace samna::convert
