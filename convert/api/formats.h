// SPDX-License-Identifier: BSD-2-Clause
#pragma once

#include <memory>

#include "render/renderer.h"

namespace samna::convert {

struct FormatEntry {
  int format;
  const char *name;
  const char *extension;
  bool binary;  // bytes that are no text: a zip package, a PDF
  std::unique_ptr<Renderer> (*make)(Sink &, const RenderOptions &);
  const char *alias = nullptr;           // one more name it goes by ("htm"), besides its extension
  const char *program = nullptr;         // another program the format needs, looked for on PATH
  const char *programMissing = nullptr;  // what to say when it is not there
};

// The entry of a format; null for one the table lacks.
const FormatEntry *formatEntry(int format);

}  // namespace samna::convert
