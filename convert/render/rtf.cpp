// SPDX-License-Identifier: BSD-2-Clause
// RTF: a paragraph per \par with its indents and tab stops, attributes switched by control
// words, every character outside ASCII as a \u control word with "?" for readers without it.
// The page is set so that its text width is the document's line width, in a monospace font of
// one column (0.1 in) per character. A salvage gap is an empty bookmark, samna-gap-1,
// samna-gap-2 and so on.
#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "render/counter.h"
#include "render/escape_text.h"
#include "render/renderer.h"

namespace samna::convert {
namespace {

// The code page \ansicpg names, by charset name with case and punctuation ignored; a charset the
// table does not know is announced as 1252. Every character outside ASCII is written as \u, so
// the code page only tells a reader what the original bytes were.
struct CodePage {
  std::string_view name;
  int32_t number;
};

constexpr std::array<CodePage, 22> kCodePages = {{
    {"CP437", 437},        {"IBM437", 437},       {"437", 437},        {"CP850", 850},       {"IBM850", 850},
    {"850", 850},          {"CP852", 852},        {"CP860", 860},      {"CP863", 863},       {"CP865", 865},
    {"CP866", 866},        {"CP1250", 1250},      {"CP1251", 1251},    {"CP1252", 1252},     {"WINDOWS1252", 1252},
    {"ISO88591", 28591},   {"LATIN1", 28591},     {"ISO88592", 28592}, {"ISO885915", 28605}, {"LATIN9", 28605},
    {"WINDOWS1250", 1250}, {"WINDOWS1251", 1251},
}};
constexpr int32_t kUnknownCodePage = 1252;

// 8.5 in paper with 0.5 in margins: a text width of the line width, 7.5 in.
constexpr std::string_view kPage = "\\paperw12240\\margl720\\margr720";
constexpr std::string_view kFonts = "{\\fonttbl{\\f0\\fmodern Monospace;}}";
constexpr std::string_view kTextStart = "\\uc1\\f0\\fs24\n";
constexpr std::string_view kPageField = "{\\field{\\*\\fldinst PAGE}{\\fldrslt #}}";

constexpr AsciiEscapes kEscapes = [] {
  AsciiEscapes e{};
  e['\\'] = "\\\\";
  e['{'] = "\\{";
  e['}'] = "\\}";
  return e;
}();

struct Switch {
  Attrs bit;
  std::string_view on, off;
};

// Raised and lowered text share one off switch: when either changes, both are set again.
constexpr std::string_view kRaiseOff = "\\nosupersub";
constexpr std::array<Switch, 5> kSwitches = {{
    {SAMNA_ATTR_BOLD, "\\b", "\\b0"},
    {SAMNA_ATTR_ITALIC, "\\i", "\\i0"},
    {SAMNA_ATTR_UNDERLINE, "\\ul", "\\ulnone"},
    {SAMNA_ATTR_SUPERSCRIPT, "\\super", kRaiseOff},
    {SAMNA_ATTR_SUBSCRIPT, "\\sub", kRaiseOff},
}};
constexpr Attrs kRaisedOrLowered = SAMNA_ATTR_SUPERSCRIPT | SAMNA_ATTR_SUBSCRIPT;

int32_t codePageOf(std::string_view charset) {
  std::string key;
  for (char c : charset) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  for (const CodePage &page : kCodePages) {
    if (page.name == key) return page.number;
  }
  return kUnknownCodePage;
}

// A UTF-16 code unit as \u wants it: a signed 16-bit number.
void putUnit(Sink &sink, uint32_t unit) {
  sink.put("\\u");
  sink.putNumber(static_cast<int16_t>(static_cast<uint16_t>(unit)));
  sink.put('?');
}

void putChar(Sink &sink, char32_t c) {
  if (c < 0x80) {
    const std::string_view e = kEscapes[c];
    if (e.empty()) sink.put(static_cast<char>(c));
    else sink.put(e);
  } else if (c < 0x10000) {
    putUnit(sink, c);
  } else {
    putUnit(sink, 0xD800 + ((c - 0x10000) >> 10));
    putUnit(sink, 0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

class RtfRenderer : public Renderer {
 public:
  RtfRenderer(Sink &sink, uint64_t counterHeadroom) : sink_(sink), gaps_(counterStart(uint64_t{0}, counterHeadroom)) {}

  void begin(const DocumentMeta &meta) override {
    sink_.put("{\\rtf1\\ansi\\ansicpg");
    sink_.putNumber(codePageOf(meta.charset));
    sink_.put("\\deff0");
    sink_.put(kFonts);
    sink_.put("{\\info{\\title ");
    forEachChar(meta.title, [&](char32_t c) { putChar(sink_, c); });
    sink_.put("}}");
    sink_.put(kPage);
    sink_.put(kTextStart);
  }

  void paragraph(const Paragraph &p) override {
    if (!p.continued) putParagraphStart(p.layout);
    for (const Run &run : p.runs) {
      // A gap holds no text: the attributes stay as they are around it.
      if (run.special != Special::kGap) switchTo(run.attrs);
      putRun(p, run);
    }
    if (p.end != End::kCapped) {
      switchTo(0);
      sink_.put("\\par\n");
    }
  }

  void end() override { sink_.put("}\n"); }

 private:
  void putParagraphStart(const Layout &layout) {
    sink_.put("\\pard\\li");
    sink_.putNumber(layout.leftIndent);
    sink_.put("\\ri");
    sink_.putNumber(layout.rightIndent());
    sink_.put("\\fi");
    sink_.putNumber(layout.firstIndent - layout.leftIndent);
    for (const TabStop &stop : layout.tabs) {
      sink_.put(stop.kind == TabKind::kDecimal ? "\\tqdec\\tx" : "\\tx");
      sink_.putNumber(stop.position);
    }
    sink_.put(' ');
  }

  // Switches off what goes off, then on what comes on; the control words end with a space.
  void switchTo(Attrs attrs) {
    if (attrs == attrs_) return;
    const bool raiseChanges = ((attrs ^ attrs_) & kRaisedOrLowered) != 0;
    for (const Switch &s : kSwitches) {
      if (!shared(s) && (attrs_ & s.bit) != 0 && (attrs & s.bit) == 0) sink_.put(s.off);
    }
    if (raiseChanges && (attrs_ & kRaisedOrLowered) != 0) sink_.put(kRaiseOff);
    for (const Switch &s : kSwitches) {
      const bool comesOn = shared(s) ? raiseChanges : (attrs_ & s.bit) == 0;
      if ((attrs & s.bit) != 0 && comesOn) sink_.put(s.on);
    }
    sink_.put(' ');
    attrs_ = attrs;
  }

  static bool shared(const Switch &s) { return (s.bit & kRaisedOrLowered) != 0; }

  void putRun(const Paragraph &p, const Run &run) {
    switch (run.special) {
      case Special::kTab: return sink_.put("\\tab ");
      case Special::kNoBreakSpace: return sink_.put("\\~");
      case Special::kSoftHyphen: return sink_.put("\\-");
      case Special::kPageNumber: return sink_.put(kPageField);
      case Special::kGap: return putGap();
      case Special::kNone: break;
    }
    for (uint32_t i = run.begin; i < run.end; ++i) {
      const char32_t c = cleanChar(p.text[i]);
      if (c != kDropped) putChar(sink_, c);
    }
  }

  void putGap() {
    gaps_ = saturatingAdd(gaps_, uint64_t{1});
    sink_.put("{\\*\\bkmkstart samna-gap-");
    putUnsigned(gaps_);
    sink_.put("}{\\*\\bkmkend samna-gap-");
    putUnsigned(gaps_);
    sink_.put('}');
  }

  void putUnsigned(uint64_t n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    sink_.put(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
  }

  Sink &sink_;
  Attrs attrs_ = 0;
  uint64_t gaps_;  // salvage gaps marked so far
};

}  // namespace

std::unique_ptr<Renderer> makeRtfRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<RtfRenderer>(sink, options.counterHeadroom);
}

}  // namespace samna::convert
