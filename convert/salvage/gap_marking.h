// SPDX-License-Identifier: BSD-2-Clause
// The filter's calls on their way to a receiver, with a gap marked where the reading order of a
// repaired view passes missing data: when a call that gives text comes from a block the view
// says lies after a gap since the block of the call before it.
#pragma once

#include <cstdint>

#include "loading/filter_calls.h"
#include "salvage/salvage.h"

namespace samna::convert::salvage {

class GapMarking : public FilterCalls {
 public:
  GapMarking(FilterCalls &inner, const RepairedView &view) : inner_(inner), view_(view) {}

  void character(int32_t ch) override;
  void special(int32_t a, int32_t b) override;
  void attribute(int32_t code, int32_t state) override { inner_.attribute(code, state); }
  void indents(int32_t left, int32_t right, int32_t first) override { inner_.indents(left, right, first); }
  void tabsBegin() override { inner_.tabsBegin(); }
  void tab(const SoTabStop &stop) override { inner_.tab(stop); }
  void tabsEnd() override { inner_.tabsEnd(); }
  void margins(int32_t left, int32_t right) override { inner_.margins(left, right); }
  void paragraphBreak(int32_t kind, int32_t second) override;
  void section(int32_t value) override { inner_.section(value); }
  void stoppedByHost() override { inner_.stoppedByHost(); }
  void finished(int32_t readResult) override { inner_.finished(readResult); }

 private:
  // The text about to come is from the block the filter reads now: a gap before it when the
  // view passes one since the text before.
  void beforeText();

  FilterCalls &inner_;
  const RepairedView &view_;
  int64_t lastBlock_ = -1;
};

}  // namespace samna::convert::salvage
