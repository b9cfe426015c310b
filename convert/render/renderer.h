// SPDX-License-Identifier: BSD-2-Clause
// One renderer per output format. A renderer gets the document's description, then either the
// filter's calls as they come (a streaming format) or each finished paragraph, then the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "loading/cancellation.h"
#include "loading/filter_calls.h"
#include "model/paragraph.h"
#include "render/sink.h"
#include "samna/convert.h"

namespace samna::convert {

struct DocumentMeta {
  std::string title;    // the input's base name, or the caller's title
  std::string charset;  // the charset's name as given
  // Set when the caller may cancel: a renderer that does long work at the end (packing, another
  // program) checks it between the parts of that work and gives up once it is requested.
  const Cancellation *cancel = nullptr;
};

// What a format may be asked for besides the document: each renderer reads what applies to it.
struct RenderOptions {
  uint32_t width = 0;             // text: wrap at this many columns; 0: a line per paragraph
  bool offsets = false;           // events: each line begins with the filter's file offset
  int layout = SAMNA_LAYOUT_OFF;  // text: samna_layout
  // For tests: every counter that grows with the document starts this far below its limit, so
  // that a short document crosses it (0: counters start where they naturally do).
  uint64_t counterHeadroom = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void begin(const DocumentMeta &) {}
  virtual void paragraph(const Paragraph &) {}
  virtual void end() {}
  // A format that streams the filter's calls returns them here; the paragraph model is then not
  // built at all.
  virtual FilterCalls *calls() { return nullptr; }
};

std::unique_ptr<Renderer> makeTextRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeMarkdownRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeHtmlRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeRtfRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeEventsRenderer(Sink &sink, const RenderOptions &options);

}  // namespace samna::convert
