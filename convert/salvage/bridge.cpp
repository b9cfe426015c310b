// SPDX-License-Identifier: BSD-2-Clause
#include "salvage/bridge.h"

#include <algorithm>

namespace samna::convert::salvage {
namespace {

using info::kMarker;
using info::kTypeBodyStart;
using info::kTypeEnd;
using info::kTypeRuler;
using info::kTypeTextLine;

uint32_t roundUpToBlocks(uint32_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize * kBlockSize; }

uint8_t lowByte(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }
uint8_t highByte(uint32_t word) { return static_cast<uint8_t>(word >> 8 & 0xFF); }

}  // namespace

// What the cut record's bytes in its block do not say is chosen: a marker alone becomes a body
// start record of no payload; a missing length the least the type's reader takes; a missing
// has-text byte the text variant; a missing text length 0.
Completion::Completion(const CutRecord &cut) : taken_(cut.taken) {
  if (taken_ == 0) return;
  type_ = taken_ > kTypeAt ? cut.type() : kTypeBodyStart;
  const uint32_t least = type_ == kTypeTextLine ? static_cast<uint32_t>(kTextLineMinimum)
                         : type_ == kTypeRuler  ? static_cast<uint32_t>(info::kRulerEntriesStart)
                                                : 0;
  if (cut.lengthKnown()) {
    length_ = cut.length();
  } else if (taken_ > kLengthAt) {
    length_ = cut.prefix[kLengthAt];
  } else {
    length_ = taken_ > kTypeAt ? least : 0;
  }
  textVariant_ = !cut.variantKnown() || cut.textVariant();
  if (cut.textLengthKnown()) {
    textLength_ = static_cast<uint32_t>(std::max(cut.textLength(), 0));
  } else if (taken_ > kTextLengthAt) {
    textLength_ = cut.prefix[kTextLengthAt];
  }
  attribute_ = cut.lastAttribute >= 0 ? static_cast<uint8_t>(cut.lastAttribute) : 0;
  uint32_t takes = length_;
  if (type_ == kTypeTextLine) {
    takes = std::max(length_, textVariant_ ? kTextLineMinimum + textLength_ : kPairsAt - kEnvelopeBytes);
  } else if (type_ == kTypeRuler) {
    takes = std::max(length_, least);
  }
  size_ = kEnvelopeBytes + takes - taken_;
}

uint8_t Completion::at(uint32_t i) const {
  const uint32_t r = taken_ + i;
  if (r == kTypeAt) return static_cast<uint8_t>(type_);
  if (r == kLengthAt) return lowByte(length_);
  if (r == kLengthAt + 1) return highByte(length_);
  if (type_ != kTypeTextLine || r < kHasTextAt) return 0;
  if (r == kHasTextAt) return textVariant_ ? 1 : 0;
  if (!textVariant_) return (r - kPairsAt) % kRunBytes == 0 ? kSilentCode : info::kAttrIgnored;
  if (r == kTextLengthAt) return lowByte(textLength_);
  if (r == kTextLengthAt + 1) return highByte(textLength_);
  if (r < kCodesAt + textLength_) return kSilentCode;
  // The runs: the first covers every character, a later one of length 0 ends the refills.
  const uint32_t j = r - kCodesAt - textLength_;
  if (j % kRunBytes == 0) return attribute_;
  return j == 1 ? kLongestRun : 0;
}

bool Bridge::needed(const CutRecord &cut, const BlockSurvey *after, bool atStart) {
  if (after == nullptr) return true;
  if (atStart) return !after->startsDocument;
  return cut.taken > 0 || after->first > 0;
}

Bridge::Bridge(const CutRecord &cut, const BlockSurvey *after) : completion_(cut), ends_(after == nullptr) {
  const uint32_t c = completion_.size();
  if (ends_) {
    size_ = roundUpToBlocks(c + 2);
    blocks_ = size_ / kBlockSize;
    return;
  }
  uint32_t swallowed = after->first;
  if (after->head.kind == Head::Kind::kCodes) {
    header_ = kCodesAt;
    headerText_ = after->head.codes;
    swallowed = 0;
  } else if (after->head.kind == Head::Kind::kHeader) {
    header_ = after->head.recordOffset;
    swallowed = 0;
  } else if (after->head.kind == Head::Kind::kPairs) {
    // A pair's attribute byte first: a silent code in the bridge makes the pair whole.
    header_ = kPairsAt + (after->head.attributeFirst ? 1 : 0);
    pairs_ = true;
    swallowed = 0;
  }
  headerLength_ = header_ + after->first - kEnvelopeBytes;
  size_ = roundUpToBlocks(c + kEnvelopeBytes + header_);
  blocks_ = size_ / kBlockSize;
  skip_ = size_ - c - kEnvelopeBytes - header_ + swallowed;
}

// A text line header of the next block's line, as far as the block does not hold it.
uint8_t Bridge::lineHeaderAt(uint32_t r) const {
  switch (r) {
    case 0: return static_cast<uint8_t>(kMarker);
    case kTypeAt: return static_cast<uint8_t>(kTypeTextLine);
    case kLengthAt: return lowByte(headerLength_);
    case kLengthAt + 1: return highByte(headerLength_);
    case kHasTextAt: return pairs_ ? 0 : 1;
    case kTextLengthAt: return pairs_ ? kSilentCode : lowByte(headerText_);
    case kTextLengthAt + 1: return highByte(headerText_);
    default: return 0;
  }
}

uint8_t Bridge::at(uint32_t i) const {
  const uint32_t c = completion_.size();
  if (i < c) return completion_.at(i);
  const uint32_t j = i - c;
  if (ends_) {
    if (j == 0) return static_cast<uint8_t>(kMarker);
    return j == kTypeAt ? static_cast<uint8_t>(kTypeEnd) : 0;
  }
  if (i >= size_ - header_) return lineHeaderAt(i - (size_ - header_));
  switch (j) {
    case 0: return static_cast<uint8_t>(kMarker);
    case kTypeAt: return static_cast<uint8_t>(kTypeBodyStart);
    case kLengthAt: return lowByte(skip_);
    case kLengthAt + 1: return highByte(skip_);
    default: return 0;
  }
}

void Bridge::read(uint32_t offset, uint8_t *out, uint32_t n) const {
  for (uint32_t k = 0; k < n; ++k) out[k] = offset + k < size_ ? at(offset + k) : 0;
}

}  // namespace samna::convert::salvage
