// SPDX-License-Identifier: BSD-2-Clause
// Text laid out as the page was (--to text --layout): each paragraph's lines on the column grid
// of the HTML and office outputs, at the line width or `options.width`; with
// SAMNA_LAYOUT_TERMINAL, bold, italic, underline and super- and subscript (dim) as SGR escapes.
#pragma once

#include <memory>

#include "render/renderer.h"

namespace samna::convert {

std::unique_ptr<Renderer> makeLayoutRenderer(Sink &sink, const RenderOptions &options);

}  // namespace samna::convert
