// SPDX-License-Identifier: BSD-2-Clause
// Which bold and italic spans of a Markdown paragraph are written as '*' delimiters: those
// whose delimiters can only open where they open and only close where they close. The others
// are written as inline HTML. Besides a bit per token it keeps only the points still to look at
// again: a point (the tokens at one place) is found from any of its tokens by looking at its
// neighbours, as a point holds a few tokens at most.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/escape_markdown.h"
#include "render/inline_spans.h"

namespace samna::convert {

class EmphasisChoice {
 public:
  // `sides`: for each character, how its written form looks to the flanking rules. Tokens of
  // the `delimitable` bits start as delimiters. At a cut (the start when `cutBefore`, the end
  // when `cutAfter`) the line goes on in another paragraph, so spans there are always HTML.
  // The result holds, per token, whether it is written as a delimiter.
  const std::vector<bool> &choose(const std::vector<SpanToken> &tokens, std::span<const Side> sides, Attrs delimitable,
                                  bool cutBefore, bool cutAfter);

 private:
  uint32_t pointStart(uint32_t token) const;
  uint32_t pointEnd(uint32_t first) const;
  void checkPoint(uint32_t first);
  void toHtml(uint32_t token);
  Side before(uint32_t at) const { return at == 0 ? Side::kEdge : sides_[at - 1]; }
  Side after(uint32_t at) const { return at == sides_.size() ? Side::kEdge : sides_[at]; }

  const std::vector<SpanToken> *tokens_ = nullptr;
  std::span<const Side> sides_;
  std::vector<bool> delimited_;  // per token
  // Points to look at again, by their first tokens, on top of those not yet looked at at all:
  // the points before unvisited_, taken from the last one down.
  std::vector<uint32_t> pending_;
  uint32_t unvisited_ = 0;
};

}  // namespace samna::convert
