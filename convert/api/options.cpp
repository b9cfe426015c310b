// SPDX-License-Identifier: BSD-2-Clause
#include "api/options.h"

#include <cstddef>
#include <cstring>

namespace samna::convert {

samna_options defaultOptions() {
  samna_options options{};
  options.size = sizeof options;
  options.max_stream = SAMNA_STREAM_DEFAULT;
  options.salvage = SAMNA_SALVAGE_OFF;
  options.layout = SAMNA_LAYOUT_OFF;
  return options;
}

bool readOptions(const samna_options *given, samna_options &out) {
  out = defaultOptions();
  if (given == nullptr) return true;
  if (given->size < offsetof(samna_options, width)) return false;
  // What a caller built against an older header knows; a newer caller's extra fields are not
  // ours to read.
  const size_t known = given->size < sizeof out ? given->size : sizeof out;
  std::memcpy(&out, given, known);
  out.size = sizeof out;
  return true;
}

samna_options fromConvertOptions(const samna_convert_options *given) {
  samna_options out = defaultOptions();
  if (given != nullptr) {
    out.width = given->width;
    out.offsets = given->offsets;
    out.title = given->title;
  }
  return out;
}

}  // namespace samna::convert

// Only as much as the caller's structure holds is written.
extern "C" void samna_options_init(samna_options *options, size_t size) {
  if (options == nullptr || size < sizeof options->size) return;
  samna_options defaults = samna::convert::defaultOptions();
  defaults.size = size < sizeof defaults ? size : sizeof defaults;
  std::memcpy(options, &defaults, defaults.size);
}
