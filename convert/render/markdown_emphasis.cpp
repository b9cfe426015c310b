// SPDX-License-Identifier: BSD-2-Clause
#include "render/markdown_emphasis.h"

namespace samna::convert {

// Every delimitable span starts as delimiters. A group of delimiters written side by side is
// one delimiter run; where it could not only open (or only close) exactly there, it turns into
// HTML with its partners, and the points those stand at are looked at again, since an HTML tag
// beside a delimiter changes what the delimiter sees. Each token changes at most once.
const std::vector<bool> &EmphasisChoice::choose(const std::vector<SpanToken> &tokens, std::span<const Side> sides,
                                                Attrs delimitable, bool cutBefore, bool cutAfter) {
  tokens_ = &tokens;
  sides_ = sides;
  delimited_.assign(tokens.size(), false);
  for (size_t t = 0; t < tokens.size(); ++t) delimited_[t] = (tokens[t].bit & delimitable) != 0;
  for (size_t t = 0; t < tokens.size(); ++t) {
    if ((cutBefore && tokens[t].at == 0) || (cutAfter && tokens[t].at == sides.size())) {
      delimited_[t] = delimited_[tokens[t].partner] = false;
    }
  }
  // Every point is looked at once, from the last to the first, and again whenever something
  // beside it changed: those come first.
  pending_.clear();
  unvisited_ = static_cast<uint32_t>(tokens.size());
  for (;;) {
    uint32_t first = 0;
    if (!pending_.empty()) {
      first = pending_.back();
      pending_.pop_back();
    } else if (unvisited_ > 0) {
      first = unvisited_ = pointStart(unvisited_ - 1);
    } else {
      break;
    }
    checkPoint(first);
  }
  return delimited_;
}

uint32_t EmphasisChoice::pointStart(uint32_t token) const {
  const std::vector<SpanToken> &tokens = *tokens_;
  while (token > 0 && tokens[token - 1].at == tokens[token].at) --token;
  return token;
}

uint32_t EmphasisChoice::pointEnd(uint32_t first) const {
  const std::vector<SpanToken> &tokens = *tokens_;
  uint32_t last = first;
  while (last < tokens.size() && tokens[last].at == tokens[first].at) ++last;
  return last;
}

void EmphasisChoice::checkPoint(uint32_t first) {
  const std::vector<SpanToken> &tokens = *tokens_;
  const uint32_t last = pointEnd(first);
  uint32_t t = first;
  while (t < last) {
    if (!delimited_[t]) {
      ++t;
      continue;
    }
    uint32_t end = t;
    bool opens = false, closes = false;
    for (; end < last && delimited_[end]; ++end) (tokens[end].open ? opens : closes) = true;
    // Beside a group stands an HTML tag of the same point, or the text.
    const Side left = t > first ? Side::kPunctuation : before(tokens[t].at);
    const Side right = end < last ? Side::kPunctuation : after(tokens[t].at);
    const bool fits = opens != closes && (opens ? opensOnly(left, right) : closesOnly(left, right));
    if (!fits) {
      // Closing and opening delimiters side by side would merge into one run: the opening ones
      // go to HTML, which leaves the closing ones beside a tag. Otherwise the whole group goes.
      for (uint32_t k = t; k < end; ++k) {
        if (!(opens && closes) || tokens[k].open) toHtml(k);
      }
      pending_.push_back(first);
      return;
    }
    t = end;
  }
}

void EmphasisChoice::toHtml(uint32_t token) {
  const uint32_t partner = (*tokens_)[token].partner;
  delimited_[token] = false;
  delimited_[partner] = false;
  pending_.push_back(pointStart(partner));
}

}  // namespace samna::convert
