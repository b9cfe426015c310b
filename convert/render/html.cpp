// Placeholder until the html renderer lands: renders as plain text.
#include "render/renderer.h"

namespace samna::convert {

std::unique_ptr<Renderer> makeHtmlRenderer(Sink &sink, const samna_convert_options &options) {
  return makeTextRenderer(sink, options);
}

}  // namespace samna::convert
