// SPDX-License-Identifier: BSD-2-Clause
// How far into the logical byte stream the filter has read, worked out from its context: the
// pages it has stepped through, the entries it has used on the loaded page and the bytes taken
// of the current block. The host looks whenever the filter calls it (a read, a paragraph break),
// which it does at least every few blocks; a page it did not see loaded counts as a full one.
#pragma once

#include <cstdint>

#include "loading/filter_context.h"

namespace samna::convert {

class StreamMeter {
 public:
  // The logical offset the filter has reached, as its context shows it now.
  uint64_t observe(const FilterContext &context);

 private:
  void loadPage(const FilterContext &context);

  bool seen_ = false;
  // used_[i]: the used entries among the first i of the loaded page.
  uint16_t used_[kContextEntries + 1] = {};
  int16_t page_ = 0;
  uint64_t before_ = 0;    // stream bytes of the pages before page_
  uint64_t pageSize_ = 0;  // stream bytes page_ gives
};

}  // namespace samna::convert
