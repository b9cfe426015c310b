// Plain text: UTF-8, one line per paragraph, or wrapped at a width.
#include <string>

#include "render/renderer.h"

namespace samna::convert {
namespace {

class TextRenderer : public Renderer {
 public:
  TextRenderer(Sink &sink, uint32_t width) : sink_(sink), width_(width) {}

  void paragraph(const Paragraph &p) override {
    if (width_ == 0) {
      for (char32_t c : p.text) sink_.putUtf8(c);
    } else {
      wrap(p.text);
    }
    if (p.end != End::kCapped) {
      if (width_ != 0) flushLine();
      sink_.put('\n');
    }
  }

 private:
  // Greedy wrapping: a word goes on the line when it fits within the width, else on a new line;
  // a word longer than the width is cut at it. Spaces at a break are dropped; spaces that start
  // the paragraph are kept.
  void wrap(const std::u32string &text) {
    for (char32_t c : text) {
      if (c == U' ') {
        if (!word_.empty()) putWord();
        ++spaces_;
        continue;
      }
      word_.push_back(c);
      if (word_.size() >= width_) putWord();
    }
  }

  void putWord() {
    if (lineLength_ > 0 && lineLength_ + spaces_ + word_.size() > width_) {
      sink_.put('\n');
      lineLength_ = 0;
    } else if (lineLength_ > 0 || firstLine_) {
      for (size_t i = 0; i < spaces_; ++i) sink_.put(' ');
      lineLength_ += spaces_;
    }
    for (char32_t c : word_) sink_.putUtf8(c);
    lineLength_ += word_.size();
    if (!word_.empty()) firstLine_ = false;
    word_.clear();
    spaces_ = 0;
  }

  void flushLine() {
    if (!word_.empty()) putWord();
    lineLength_ = 0;
    spaces_ = 0;
    firstLine_ = true;
  }

  Sink &sink_;
  uint32_t width_;
  std::u32string word_;
  size_t lineLength_ = 0;
  size_t spaces_ = 0;
  bool firstLine_ = true;
};

}  // namespace

std::unique_ptr<Renderer> makeTextRenderer(Sink &sink, const samna_convert_options &options) {
  return std::make_unique<TextRenderer>(sink, options.width);
}

}  // namespace samna::convert
