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
  findPoints();
  pending_.clear();
  for (uint32_t point = 0; point + 1 < pointStarts_.size(); ++point) pending_.push_back(point);
  while (!pending_.empty()) {
    const uint32_t point = pending_.back();
    pending_.pop_back();
    checkPoint(point);
  }
  return delimited_;
}

void EmphasisChoice::findPoints() {
  const std::vector<SpanToken> &tokens = *tokens_;
  pointOf_.resize(tokens.size());
  pointStarts_.clear();
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (t == 0 || tokens[t].at != tokens[t - 1].at) pointStarts_.push_back(static_cast<uint32_t>(t));
    pointOf_[t] = static_cast<uint32_t>(pointStarts_.size() - 1);
  }
  pointStarts_.push_back(static_cast<uint32_t>(tokens.size()));
}

void EmphasisChoice::checkPoint(uint32_t point) {
  const std::vector<SpanToken> &tokens = *tokens_;
  const uint32_t first = pointStarts_[point], last = pointStarts_[point + 1];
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
      pending_.push_back(point);
      return;
    }
    t = end;
  }
}

void EmphasisChoice::toHtml(uint32_t token) {
  const uint32_t partner = (*tokens_)[token].partner;
  delimited_[token] = false;
  delimited_[partner] = false;
  pending_.push_back(pointOf_[partner]);
}

}  // namespace samna::convert
