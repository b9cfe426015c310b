// SPDX-License-Identifier: BSD-2-Clause
// Builds paragraphs from the filter's output calls: characters through the charset table into
// runs with the attributes in force, specials as runs of their own, and the margins, indents and
// tab stops last received before each break.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "api/result.h"
#include "loading/charset.h"
#include "loading/filter_calls.h"
#include "model/paragraph.h"

namespace samna::convert {

// A byte of the document as the charset reads it, with its UTF-8 bytes: what a stream that
// writes characters as they come needs of the common one.
struct alignas(16) CharsetChar {
  char32_t code = 0;
  char utf8[4] = {};
  uint8_t size = 0;       // bytes of utf8
  bool space = false;     // a plain space, U+0020
  bool replaced = false;  // no character of its own in the charset: U+FFFD
};

// A renderer that takes a paragraph's characters as they come, in order, instead of in the
// finished paragraph: the builder then keeps no text, and a paragraph of any length costs no
// memory. The finished paragraph still comes, without text or runs, for its end. A plain space
// that ends the document's last paragraph comes too, and is then taken back (see
// dropTrailingSpace).
class CharacterStream {
 public:
  virtual ~CharacterStream() = default;
  // One character of the paragraph being built; `special` is kNone for text.
  virtual void put(char32_t c, Special special) = 0;
  // The last character put, a plain space (U+0020, kNone), is not part of the paragraph: it
  // ended the document's last one, which comes next with its end kDocument.
  virtual void dropTrailingSpace() {}
  // Salvage joined the text across missing data here.
  virtual void gap() {}
  // A stream may take the filter's characters through a routine of its own, made by
  // ParagraphBuilder::streamRoutine<Stream>(): the builder's part of the common character is
  // then done there, and the stream's putCharset(const CharsetChar &) called without a virtual
  // call. Null: every character through put().
  virtual SoCharRtn characterRoutine() const { return nullptr; }
};

class ParagraphBuilder : public FilterCalls {
 public:
  // `deliver` gets each finished paragraph; false from it ends the read at the next break.
  using Deliver = std::function<bool(const Paragraph &)>;

  // With a `stream`, characters go to it as they come and paragraphs are delivered empty.
  ParagraphBuilder(const Charset &charset, Warnings &warnings, Deliver deliver, CharacterStream *stream = nullptr);

  void character(int32_t ch) override { take(ch); }
  SoCharRtn characterRoutine() const override;
  void special(int32_t a, int32_t b) override;
  void attribute(int32_t code, int32_t state) override;
  void indents(int32_t left, int32_t right, int32_t first) override;
  void tabsBegin() override;
  void tab(const SoTabStop &stop) override;
  void tabsEnd() override;
  void margins(int32_t left, int32_t right) override;
  void paragraphBreak(int32_t kind, int32_t second) override;
  void section(int32_t) override {}
  void stoppedByHost() override { stoppedByHost_ = true; }
  void finished(int32_t readResult) override;

  // Salvage joined the text across missing data before the next character: a run of no text.
  void gap() override;

  // The filter's character routine for a `Stream` (see CharacterStream::characterRoutine): a
  // character that the charset maps to one of its own, in a paragraph below the cap, goes to
  // the stream's putCharset as take() would have it go to put(); every other one through take().
  template <typename Stream>
  static SoCharRtn streamRoutine() {
    return [](int32_t ch, VwUser user1, VwUser) -> int32_t {
      auto &self = static_cast<ParagraphBuilder &>(*reinterpret_cast<FilterCalls *>(user1));
      const CharsetChar &c = self.charsetChars_[static_cast<uint8_t>(ch)];
      if (c.replaced || self.length_ + 1 >= kParagraphCap) [[unlikely]]
        return self.takeAside(ch);
      self.endsWithPlainSpace_ = c.space;
      ++self.length_;
      static_cast<Stream &>(*self.stream_).putCharset(c);
      return 0;
    };
  }

  uint64_t paragraphs() const { return paragraphs_; }
  uint64_t characters() const { return characters_ + length_; }

  // One character of the filter's: nearly every one is below the cap, and streamed or on the
  // paragraph's last text run.
  void take(int32_t ch) {
    const auto byte = static_cast<uint8_t>(ch);
    if (charset_.replaced[byte]) replaced();
    const char32_t c = charset_.map[byte];
    if (length_ + 1 >= kParagraphCap) return append(c, Special::kNone);
    if (stream_ != nullptr) {
      stream_->put(c, Special::kNone);
    } else if (runOpen_) {
      if (pendingCount_ == kPending) flushPending();
      pending_[pendingCount_++] = c;
    } else {
      return append(c, Special::kNone);
    }
    endsWithPlainSpace_ = c == U' ';
    ++length_;
  }

 private:
  // The filter's character routine without a stream: a character the charset maps to one of its
  // own goes on the open text run below the cap; every other one through take().
  static int32_t paragraphCharacter(int32_t ch, VwUser user1, VwUser);
  [[gnu::noinline]] int32_t takeAside(int32_t ch);
  void replaced();
  void append(char32_t c, Special special);
  void store(char32_t c, Special special);
  // The open run ends where the text does, its last characters put into the text.
  void closeRun() {
    flushPending();
    if (runOpen_) paragraph_.runs.back().end = static_cast<uint32_t>(paragraph_.text.size());
    runOpen_ = false;
  }
  void flushPending() {
    if (pendingCount_ == 0) return;
    paragraph_.text.append(pending_.data(), pendingCount_);
    pendingCount_ = 0;
  }
  [[gnu::noinline]] void cut();  // the paragraph reached the cap
  void finish(End end);
  void dropJoiningSpace();
  int64_t fileOffset() const { return position != nullptr ? position->lastByteOffset() : -1; }
  int64_t streamOffset() const { return position != nullptr ? position->streamOffset() : -1; }

  const Charset &charset_;
  Warnings &warnings_;
  Deliver deliver_;
  CharacterStream *stream_;
  SoCharRtn streamRoutine_ = nullptr;  // the stream's own, when it has one
  std::array<CharsetChar, 256> charsetChars_;
  Paragraph paragraph_;
  // The last run is text with the attributes in force, and goes on with the next character: its
  // end is set when it closes (closeRun), before anything else meets the runs or the text. Its
  // newest characters wait in pending_ to be appended to the text a row at a time.
  bool runOpen_ = false;
  static constexpr uint32_t kPending = 64;
  std::array<char32_t, kPending> pending_;
  uint32_t pendingCount_ = 0;
  uint32_t length_ = 0;  // characters in the paragraph being built
  bool endsWithPlainSpace_ = false;
  Layout layout_;
  std::vector<TabStop> pendingTabs_;
  Attrs attrs_ = 0;
  uint64_t paragraphs_ = 0;
  uint64_t characters_ = 0;  // of the paragraphs and parts finished: the one being built has length_
  uint64_t replacements_ = 0;
  int64_t firstReplacement_ = -1;
  int64_t firstReplacementStream_ = -1;
  bool continues_ = false;
  bool stoppedByHost_ = false;
};

}  // namespace samna::convert
