// SPDX-License-Identifier: BSD-2-Clause
// Paragraphs built by hand and rendered in memory, without the filter.
#pragma once

#include <string>
#include <vector>

#include "model/paragraph.h"
#include "render/renderer.h"

namespace samna::test {

using convert::Attrs;
using convert::Paragraph;
using convert::Special;

inline constexpr Attrs kBold = SAMNA_ATTR_BOLD;
inline constexpr Attrs kItalic = SAMNA_ATTR_ITALIC;
inline constexpr Attrs kUnderline = SAMNA_ATTR_UNDERLINE;
inline constexpr Attrs kSuper = SAMNA_ATTR_SUPERSCRIPT;
inline constexpr Attrs kSub = SAMNA_ATTR_SUBSCRIPT;

// Builds a paragraph run by run, as the paragraph builder would.
class Para {
 public:
  Para &text(std::u32string_view s, Attrs attrs = 0);
  Para &tab(Attrs attrs = 0) { return special(Special::kTab, attrs); }
  Para &nbsp(Attrs attrs = 0) { return special(Special::kNoBreakSpace, attrs); }
  Para &shy(Attrs attrs = 0) { return special(Special::kSoftHyphen, attrs); }
  Para &page(Attrs attrs = 0) { return special(Special::kPageNumber, attrs); }
  // A salvage gap: a run without text.
  Para &gap(Attrs attrs = 0);
  Para &indents(int32_t left, int32_t first);
  Para &margins(int32_t left, int32_t right);
  Para &tabStop(int32_t position, bool decimal = false);
  Para &end(convert::End end);
  Para &continued();
  operator Paragraph() const { return p_; }  // NOLINT: a builder reads best converted in place

 private:
  Para &special(Special s, Attrs attrs);
  Paragraph p_;
};

enum class Format { kText, kMarkdown, kHtml, kRtf };

// The whole output of a format for these paragraphs, numbered in order.
std::string render(Format format, const std::vector<Paragraph> &paragraphs,
                   const convert::DocumentMeta &meta = {"doc", "CP437"}, const convert::RenderOptions &options = {});

// What the paragraphs add between the format's document start and its end.
std::string renderBody(Format format, const std::vector<Paragraph> &paragraphs,
                       const convert::RenderOptions &options = {});

}  // namespace samna::test
