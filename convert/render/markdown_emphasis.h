// Which bold and italic spans of a Markdown paragraph are written as '*' delimiters: those
// whose delimiters can only open where they open and only close where they close. The others
// are written as inline HTML.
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
  const std::vector<bool> &choose(const std::vector<SpanToken> &tokens, std::span<const Side> sides,
                                  Attrs delimitable, bool cutBefore, bool cutAfter);

 private:
  void findPoints();
  void checkPoint(uint32_t point);
  void toHtml(uint32_t token);
  Side before(uint32_t at) const { return at == 0 ? Side::kEdge : sides_[at - 1]; }
  Side after(uint32_t at) const { return at == sides_.size() ? Side::kEdge : sides_[at]; }

  const std::vector<SpanToken> *tokens_ = nullptr;
  std::span<const Side> sides_;
  std::vector<bool> delimited_;        // per token
  std::vector<uint32_t> pointOf_;      // per token: the point (the tokens at one place) it is in
  std::vector<uint32_t> pointStarts_;  // per point: its first token; one more at the end
  std::vector<uint32_t> pending_;      // points to look at
};

}  // namespace samna::convert
