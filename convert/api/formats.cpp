// SPDX-License-Identifier: BSD-2-Clause
// The table of formats: a name, a file name extension and a renderer each. A build without
// PDF (SAMNA_PDF off, the web's, which can start no other program) has no PDF row: the format is
// unknown there.
#include "api/formats.h"

#include <cstring>

#include "render/office.h"
#ifdef SAMNA_PDF
#include "render/pdf_export.h"
#endif

namespace samna::convert {
namespace {

constexpr FormatEntry kFormats[] = {
    {SAMNA_FORMAT_TEXT, "text", "txt", false, makeTextRenderer},
    {SAMNA_FORMAT_MARKDOWN, "markdown", "md", false, makeMarkdownRenderer},
    {SAMNA_FORMAT_HTML, "html", "html", false, makeHtmlRenderer, "htm"},
    {SAMNA_FORMAT_RTF, "rtf", "rtf", false, makeRtfRenderer},
    {SAMNA_FORMAT_EVENTS, "events", "events", false, makeEventsRenderer},
    {SAMNA_FORMAT_ODT, "odt", "odt", true, makeOdtRenderer},
    {SAMNA_FORMAT_DOCX, "docx", "docx", true, makeDocxRenderer},
#ifdef SAMNA_PDF
    {SAMNA_FORMAT_PDF, "pdf", "pdf", true, makePdfRenderer, nullptr, kPdfProgram, kPdfProgramMissing},
#endif
    {SAMNA_FORMAT_FODT, "fodt", "fodt", false, makeFodtRenderer},
};

}  // namespace

const FormatEntry *formatEntry(int format) {
  for (const FormatEntry &entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

}  // namespace samna::convert

using samna::convert::formatEntry;
using samna::convert::FormatEntry;

// A format goes by its name, by the extension of its output ("txt", "md") and by an alias.
extern "C" int samna_format_from_name(const char *name) {
  if (name == nullptr) return -1;
  for (int f = 0; f < SAMNA_FORMAT_COUNT; ++f) {
    const FormatEntry *e = formatEntry(f);
    if (e != nullptr && std::strcmp(e->name, name) == 0) return f;
  }
  for (int f = 0; f < SAMNA_FORMAT_COUNT; ++f) {
    const FormatEntry *e = formatEntry(f);
    if (e == nullptr) continue;
    if (std::strcmp(e->extension, name) == 0 || (e->alias != nullptr && std::strcmp(e->alias, name) == 0)) return f;
  }
  return -1;
}

extern "C" const char *samna_format_name(int format) {
  const auto *entry = formatEntry(format);
  return entry != nullptr ? entry->name : nullptr;
}

extern "C" const char *samna_format_extension(int format) {
  const auto *entry = formatEntry(format);
  return entry != nullptr ? entry->extension : nullptr;
}

extern "C" int samna_format_binary(int format) {
  const auto *entry = formatEntry(format);
  return entry != nullptr && entry->binary ? 1 : 0;
}
