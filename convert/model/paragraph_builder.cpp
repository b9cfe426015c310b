// SPDX-License-Identifier: BSD-2-Clause
#include "model/paragraph_builder.h"

#include <string>

#include "model/meaning.h"
#include "render/utf8.h"
#include "samna/samna.h"

namespace samna::convert {

namespace {

// The charset's table with each character's UTF-8 bytes.
void fillCharsetChars(const Charset &charset, std::array<CharsetChar, 256> &chars) {
  for (size_t b = 0; b < chars.size(); ++b) {
    CharsetChar &out = chars[b];
    const char32_t c = charset.map[b];
    out.code = c;
    // What is no Unicode scalar value cannot be written as UTF-8.
    const char32_t scalar = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? kReplacement : c;
    out.size = static_cast<uint8_t>(encodeUtf8(out.utf8, scalar) - out.utf8);
    out.space = c == U' ';
    out.replaced = charset.replaced[b];
  }
}

}  // namespace

ParagraphBuilder::ParagraphBuilder(const Charset &charset, Warnings &warnings, Deliver deliver, CharacterStream *stream)
    : charset_(charset), warnings_(warnings), deliver_(std::move(deliver)), stream_(stream) {
  if (stream_ != nullptr) streamRoutine_ = stream_->characterRoutine();
  fillCharsetChars(charset_, charsetChars_);
}

inline void ParagraphBuilder::store(char32_t c, Special special) {
  closeRun();
  std::vector<Run> &runs = paragraph_.runs;
  if (special == Special::kNone && !runs.empty() && runs.back().special == Special::kNone &&
      runs.back().attrs == attrs_) {
    runs.back().end = static_cast<uint32_t>(paragraph_.text.size()) + 1;
  } else {
    if (runs.size() >= kParagraphRunCap) cut();
    const auto at = static_cast<uint32_t>(paragraph_.text.size());
    runs.push_back({special, attrs_, at, at + 1});
  }
  paragraph_.text.push_back(c);
  runOpen_ = special == Special::kNone;
}

void ParagraphBuilder::gap() {
  if (stream_ != nullptr) return stream_->gap();
  closeRun();
  std::vector<Run> &runs = paragraph_.runs;
  if (runs.size() >= kParagraphRunCap) cut();
  const auto at = static_cast<uint32_t>(paragraph_.text.size());
  runs.push_back({Special::kGap, attrs_, at, at});
}

void ParagraphBuilder::append(char32_t c, Special special) {
  if (stream_ != nullptr) {
    stream_->put(c, special);
  } else {
    store(c, special);
  }
  endsWithPlainSpace_ = c == U' ' && special == Special::kNone;
  if (++length_ >= kParagraphCap) cut();
}

// Once per paragraph, however many parts it is cut into.
void ParagraphBuilder::cut() {
  if (!continues_) {
    warnings_.add("limit",
                  "a paragraph longer than " + std::to_string(kParagraphCap) + " characters or " +
                      std::to_string(kParagraphRunCap) + " changes of attributes was cut into parts",
                  streamOffset(), fileOffset());
  }
  finish(End::kCapped);
}

void ParagraphBuilder::replaced() {
  if (replacements_++ == 0) {
    firstReplacement_ = fileOffset();
    firstReplacementStream_ = streamOffset();
  }
}

namespace {}  // namespace

// Out of the stream routine's way, so that its common case saves no registers.
int32_t ParagraphBuilder::takeAside(int32_t ch) {
  take(ch);
  return 0;
}

int32_t ParagraphBuilder::paragraphCharacter(int32_t ch, VwUser user1, VwUser) {
  auto &self = static_cast<ParagraphBuilder &>(*reinterpret_cast<FilterCalls *>(user1));
  const CharsetChar &c = self.charsetChars_[static_cast<uint8_t>(ch)];
  if (c.replaced || !self.runOpen_ || self.length_ + 1 >= kParagraphCap || self.pendingCount_ == kPending)
      [[unlikely]] {
    return self.takeAside(ch);
  }
  self.pending_[self.pendingCount_++] = c.code;
  self.endsWithPlainSpace_ = c.space;
  ++self.length_;
  return 0;
}

namespace {

int32_t takeCharacter(int32_t ch, VwUser user1, VwUser) {
  static_cast<ParagraphBuilder *>(reinterpret_cast<FilterCalls *>(user1))->take(ch);
  return 0;
}

}  // namespace

SoCharRtn ParagraphBuilder::characterRoutine() const {
  if (streamRoutine_ != nullptr) return streamRoutine_;
  return stream_ != nullptr ? &takeCharacter : &paragraphCharacter;
}

void ParagraphBuilder::special(int32_t a, int32_t b) {
  const SpecialMeaning *meaning = specialMeaning(a, b);
  if (meaning == nullptr) {
    warnings_.add("damage",
                  "an unknown special character (" + std::to_string(a) + ", " + std::to_string(b) + ") became U+FFFD",
                  streamOffset(), fileOffset());
    append(kReplacement, Special::kNone);
    return;
  }
  append(meaning->plain, meaning->special);
}

void ParagraphBuilder::attribute(int32_t code, int32_t state) {
  const Attrs bit = attributeBit(code);
  const auto attrs = state != 0 ? static_cast<Attrs>(attrs_ | bit) : static_cast<Attrs>(attrs_ & ~bit);
  if (attrs != attrs_) closeRun();
  attrs_ = attrs;
}

void ParagraphBuilder::indents(int32_t left, int32_t, int32_t first) {
  layout_.leftIndent = left;
  layout_.firstIndent = first;
}

void ParagraphBuilder::tabsBegin() { pendingTabs_.clear(); }

void ParagraphBuilder::tab(const SoTabStop &stop) {
  pendingTabs_.push_back({tabKind(stop.type), static_cast<int32_t>(stop.position)});
}

void ParagraphBuilder::tabsEnd() {
  if (layout_.tabs != pendingTabs_) layout_.tabs = pendingTabs_;
}

void ParagraphBuilder::margins(int32_t left, int32_t right) {
  layout_.leftMargin = left;
  layout_.rightMargin = right;
}

void ParagraphBuilder::paragraphBreak(int32_t kind, int32_t) {
  if (kind == SO_BREAK_PARAGRAPH) {
    finish(End::kBreak);
  } else if (stoppedByHost_) {
    // The text ends where reading stopped, not where the document does: it keeps its space.
    if (length_ != 0 || continues_) finish(End::kStopped);
  } else if (length_ != 0 || continues_) {
    // Text after the last break is a paragraph of its own, without the space that joined its
    // last line to a next one that never came.
    dropJoiningSpace();
    finish(End::kDocument);
  }
}

// A read the host stopped ends where it stopped: that is not damage, and the caller says why.
void ParagraphBuilder::finished(int32_t readResult) {
  if (stoppedByHost_) {
    if (length_ != 0 || continues_) finish(End::kStopped);
  } else if (readResult < 0) {
    warnings_.add("damage",
                  "the data ends inside a line of text (a text line record): the rest of "
                  "it is missing",
                  streamOffset(), fileOffset());
    if (length_ != 0 || continues_) finish(End::kDamaged);
  } else if (stream_ != nullptr && length_ != 0 && endsWithPlainSpace_) {
    // Text that no paragraph ends ends without the space that would have joined it to more.
    stream_->dropTrailingSpace();
  }
  if (replacements_ > 0) {
    warnings_.add("charset",
                  std::to_string(replacements_) + " character" + (replacements_ == 1 ? "" : "s") +
                      " with no character of its own in " + charset_.name + " became U+FFFD",
                  firstReplacementStream_, firstReplacement_);
  }
}

// A stream has had the space already, and is told to take it back.
void ParagraphBuilder::dropJoiningSpace() {
  if (length_ == 0 || !endsWithPlainSpace_) return;
  closeRun();
  std::vector<Run> &runs = paragraph_.runs;
  if (stream_ == nullptr && (runs.empty() || runs.back().special != Special::kNone)) return;
  --length_;
  ++characters_;  // delivered to no paragraph, the space still counts as read
  endsWithPlainSpace_ = false;
  if (stream_ != nullptr) return stream_->dropTrailingSpace();
  paragraph_.text.pop_back();
  if (--runs.back().end == runs.back().begin) runs.pop_back();
}

void ParagraphBuilder::finish(End end) {
  closeRun();
  paragraph_.layout = layout_;
  paragraph_.end = end;
  paragraph_.index = paragraphs_;
  paragraph_.continued = continues_;
  if (end != End::kCapped) ++paragraphs_;
  continues_ = end == End::kCapped;
  if (!stop && !deliver_(paragraph_)) stop = true;
  paragraph_.text.clear();
  paragraph_.runs.clear();
  characters_ += length_;
  length_ = 0;
  endsWithPlainSpace_ = false;
}

}  // namespace samna::convert
