// SPDX-License-Identifier: BSD-2-Clause
// Plain text: UTF-8, one line per paragraph, or wrapped at a width. The characters stream as
// the filter gives them: no paragraph is held, whatever its length; wrapping holds one word, at
// most the width and never more than the paragraph cap's characters (a longer word is cut
// there as at the width, though it goes on across the cut parts of a paragraph).
#include <string>

#include "model/paragraph_builder.h"
#include "render/layout_renderer.h"
#include "render/renderer.h"

namespace samna::convert {
namespace {

constexpr size_t kLongestWord = kParagraphCap;

class TextRenderer : public Renderer, public CharacterStream {
 public:
  TextRenderer(Sink &sink, uint32_t width) : sink_(sink), width_(width) {
    // The space that ends the document goes out and is taken back.
    if (width_ == 0) sink_.keepLastByte();
  }

  void put(char32_t c, Special) override {
    if (width_ != 0) return wrap(c);
    sink_.putUtf8(c);
  }

  // Unwrapped, the common character comes through the builder's routine for this renderer.
  SoCharRtn characterRoutine() const override {
    return width_ == 0 ? ParagraphBuilder::streamRoutine<TextRenderer>() : nullptr;
  }

  // put() of a character of the charset's own, on an unwrapped line: its UTF-8 bytes.
  void putCharset(const CharsetChar &c) { sink_.putUtf8Bytes(c.utf8, c.size); }

  // Wrapped lines drop the spaces at their ends themselves.
  void dropTrailingSpace() override {
    if (width_ == 0) sink_.unput();
  }

  // A paragraph handed over whole brings its text; a streamed one's characters have come
  // already.
  void paragraph(const Paragraph &p) override {
    for (char32_t c : p.text) {
      if (width_ == 0) sink_.putUtf8(c);
      else wrap(c);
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
  void wrap(char32_t c) {
    if (c == U' ') {
      if (!word_.empty()) putWord();
      ++spaces_;
      return;
    }
    word_.push_back(c);
    if (word_.size() >= width_ || word_.size() >= kLongestWord) putWord();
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

std::unique_ptr<Renderer> makeTextRenderer(Sink &sink, const RenderOptions &options) {
  if (options.layout != SAMNA_LAYOUT_OFF) return makeLayoutRenderer(sink, options);
  return std::make_unique<TextRenderer>(sink, options.width);
}

}  // namespace samna::convert
