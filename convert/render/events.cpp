// SPDX-License-Identifier: BSD-2-Clause
// The event trace: every output call of the filter, one per line, streamed as the calls come.
// A run of printable characters is one line `text "..."`; everything else is the call's name and
// its arguments. The first line names the trace's version; the last gives the read's result.
#include <array>
#include <string>

#include "render/renderer.h"

namespace samna::convert {
namespace {

constexpr std::string_view kHeader = "samna-events 1\n";

// Characters that stand inside a quoted text: the printable ASCII set and the space, without
// the quote and the backslash, so that a text line needs no escapes.
constexpr std::array<bool, 256> kInText = [] {
  std::array<bool, 256> table{};
  for (int c = 32; c < 127; ++c) table[c] = c != '"' && c != '\\';
  return table;
}();

class EventsRenderer : public Renderer, public FilterCalls {
 public:
  EventsRenderer(Sink &sink, bool offsets) : sink_(sink), offsets_(offsets) {}

  void begin(const DocumentMeta &) override { sink_.put(kHeader); }
  FilterCalls *calls() override { return this; }

  void character(int32_t ch) override {
    if (ch >= 0 && ch < 256 && kInText[ch]) {
      if (!inText_) {
        line();
        sink_.put("text \"");
        inText_ = true;
      }
      sink_.put(static_cast<char>(ch));
      return;
    }
    call("char", {ch});
  }
  void special(int32_t a, int32_t b) override { call("special", {a, b}); }
  void attribute(int32_t code, int32_t state) override {
    closeText();
    line();
    sink_.put("attr ");
    sink_.putNumber(code);
    sink_.put(state != 0 ? " on\n" : " off\n");
  }
  void indents(int32_t left, int32_t right, int32_t first) override { call("indents", {left, right, first}); }
  void tabsBegin() override { call("tabs-begin", {}); }
  void tab(const SoTabStop &s) override { call("tab", {s.type, s.alignChar, s.leader, s.position}); }
  void tabsEnd() override { call("tabs-end", {}); }
  void margins(int32_t left, int32_t right) override { call("margins", {left, right}); }
  void paragraphBreak(int32_t kind, int32_t second) override {
    if (second != 0) call("break", {kind, second});
    else call("break", {kind});
  }
  void section(int32_t value) override { call("section", {value}); }
  void finished(int32_t readResult) override {
    closeText();
    line();
    sink_.put("read ");
    sink_.putNumber(readResult);
    sink_.put('\n');
  }

 private:
  void call(std::string_view name, std::initializer_list<int64_t> args) {
    closeText();
    line();
    sink_.put(name);
    for (int64_t a : args) {
      sink_.put(' ');
      sink_.putNumber(a);
    }
    sink_.put('\n');
  }

  // The start of a line: with offsets, where the filter stood in the file.
  void line() {
    if (!offsets_) return;
    sink_.put('@');
    sink_.putNumber(position != nullptr ? position->fileOffset() : 0);
    sink_.put(' ');
  }

  void closeText() {
    if (!inText_) return;
    sink_.put("\"\n");
    inText_ = false;
  }

  Sink &sink_;
  bool offsets_;
  bool inText_ = false;
};

}  // namespace

std::unique_ptr<Renderer> makeEventsRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<EventsRenderer>(sink, options.offsets != 0);
}

}  // namespace samna::convert
