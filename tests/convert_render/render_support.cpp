// SPDX-License-Identifier: BSD-2-Clause
#include "render_support.h"

#include <memory>
#include <stdexcept>

#include "model/meaning.h"

namespace samna::test {
namespace {

// Builds paragraphs run by run and drives a real renderer over them in memory, in the order begin,
// paragraphs, end, flush. The sink hands its bytes to this callback, which appends them to the
// string passed as user pointer. renderBody renders twice, once without paragraphs to measure the
// document's start, and cuts start and tail from the second output.
int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

std::unique_ptr<convert::Renderer> make(Format format, convert::Sink &sink, const convert::RenderOptions &options) {
  switch (format) {
    case Format::kText: return convert::makeTextRenderer(sink, options);
    case Format::kMarkdown: return convert::makeMarkdownRenderer(sink, options);
    case Format::kHtml: return convert::makeHtmlRenderer(sink, options);
    case Format::kRtf: return convert::makeRtfRenderer(sink, options);
  }
  // The switch has no default, so a compiler can warn about a format without a case; a value
  // outside the enum ends here.
  throw std::logic_error("format");
}

}  // namespace

Para &Para::text(std::u32string_view s, Attrs attrs) {
  // Runs hold offsets into the paragraph's text, end exclusive: "ab" then "cd" gives 0 to 2 and 2
  // to 4.
  const auto begin = static_cast<uint32_t>(p_.text.size());
  p_.text.append(s);
  p_.runs.push_back({Special::kNone, attrs, begin, static_cast<uint32_t>(p_.text.size())});
  return *this;
}

Para &Para::special(Special s, Attrs attrs) {
  const auto begin = static_cast<uint32_t>(p_.text.size());
  p_.text.push_back(convert::meaningOf(s).plain);
  p_.runs.push_back({s, attrs, begin, begin + 1});
  return *this;
}

Para &Para::gap(Attrs attrs) {
  // Begin and end are equal, so the next run starts at the same offset.
  const auto at = static_cast<uint32_t>(p_.text.size());
  p_.runs.push_back({Special::kGap, attrs, at, at});
  return *this;
}

Para &Para::indents(int32_t left, int32_t first) {
  p_.layout.leftIndent = left;
  p_.layout.firstIndent = first;
  return *this;
}

Para &Para::margins(int32_t left, int32_t right) {
  p_.layout.leftMargin = left;
  p_.layout.rightMargin = right;
  return *this;
}

Para &Para::tabStop(int32_t position, bool decimal) {
  p_.layout.tabs.push_back({decimal ? convert::TabKind::kDecimal : convert::TabKind::kLeft, position});
  return *this;
}

Para &Para::end(convert::End end) {
  p_.end = end;
  return *this;
}

Para &Para::continued() {
  p_.continued = true;
  return *this;
}

std::string render(Format format, const std::vector<Paragraph> &paragraphs, const convert::DocumentMeta &meta,
                   const convert::RenderOptions &options) {
  std::string out;
  {
    convert::Sink sink(append, &out);
    const std::unique_ptr<convert::Renderer> renderer = make(format, sink, options);
    renderer->begin(meta);
    uint64_t index = 0;
    // Each paragraph is copied because its index is set here.
    for (Paragraph p : paragraphs) {
      p.index = index;
      // A capped part shares its index with the part that continues it: capped, continued, next
      // are numbered 0, 0, 1.
      if (p.end != convert::End::kCapped) ++index;
      renderer->paragraph(p);
    }
    renderer->end();
    sink.flush();
  }
  return out;
}

// What each format writes after the last paragraph.
std::string_view tailOf(Format format) {
  switch (format) {
    case Format::kHtml: return "</body>\n</html>\n";
    case Format::kRtf: return "}\n";
    default: return "";
  }
}

std::string renderBody(Format format, const std::vector<Paragraph> &paragraphs, const convert::RenderOptions &options) {
  const std::string_view tail = tailOf(format);
  // The default title and charset equal those passed below, so both outputs start with a header
  // made from the same metadata.
  const size_t head = render(format, {}).size() - tail.size();
  const std::string whole = render(format, paragraphs, {"doc", "CP437"}, options);
  // The size test comes first: on a shorter output the unsigned subtraction would wrap. The
  // message returned makes the caller's comparison fail with the whole output in view.
  if (whole.size() < head + tail.size() || whole.compare(whole.size() - tail.size(), tail.size(), tail) != 0) {
    return "(no document end in) " + whole;
  }
  return whole.substr(head, whole.size() - head - tail.size());
}

}  // namespace samna::test
