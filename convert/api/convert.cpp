// SPDX-License-Identifier: BSD-2-Clause
// Converting a document: the filter's calls through the paragraph model (or straight to a
// streaming renderer) into the caller's sink.
#include <new>

#include "api/formats.h"
#include "api/options.h"
#include "api/session.h"
#include "model/paragraph_builder.h"
#include "render/office.h"

namespace samna::convert {
namespace {

// Reads the open document into `renderer`, through the paragraph model unless the renderer
// takes the filter's calls itself; a renderer that streams characters gets them as they come.
void render(Session &session, Renderer &renderer) {
  samna_result &result = *session.result();
  if (FilterCalls *calls = renderer.calls()) return session.read(*calls);
  ParagraphBuilder builder(
      *session.converter().charset, result.warnings,
      [&](const Paragraph &p) {
        renderer.paragraph(p);
        return true;
      },
      dynamic_cast<CharacterStream *>(&renderer));
  session.read(builder);
  result.paragraphs = builder.paragraphs();
  result.characters = builder.characters();
}

RenderOptions renderOptions(const samna_options &options) {
  RenderOptions out;
  out.width = options.width;
  out.offsets = options.offsets != 0;
  out.layout = options.layout;
  return out;
}

// The first failure wins: the sink's, then the renderer's own, then the read's.
void judgeOutput(samna_result &result, Sink &sink, const OfficeRenderer *office) {
  if (!sink.flush()) {
    result.fail(SAMNA_ERROR_OUTPUT, samna_status_message(SAMNA_ERROR_OUTPUT));
  } else if (office != nullptr && office->failure().status != SAMNA_OK && result.status == SAMNA_OK) {
    result.fail(office->failure().status, office->failure().message);
  }
  result.bytesOut = sink.bytes();
  result.sha256Out = sink.sha256();
}

samna_result *convertWith(samna_converter *converter, const samna_input *input, int format,
                          const samna_options &options, samna_write_fn write, void *user) {
  const FormatEntry *entry = formatEntry(format);
  if (entry == nullptr || write == nullptr) {
    return failedResult(SAMNA_ERROR_ARGUMENT, entry == nullptr ? "unknown format" : "no write callback");
  }
  Session session(converter, input, options);
  if (!session.start()) return session.release();
  samna_result &result = *session.result();

  Sink sink(write, user);
  if (converter->hashes) {
    sink.hashBeside(converter->hashing);
  } else {
    sink.leaveHashToCaller();
  }
  std::unique_ptr<Renderer> renderer = entry->make(sink, renderOptions(options));
  auto *office = dynamic_cast<OfficeRenderer *>(renderer.get());
#ifdef SAMNA_PDF
  if (office != nullptr) office->useOffice(converter->pdfOffice);
#endif
  const std::string &name = session.input().name;
  DocumentMeta meta{options.title != nullptr ? options.title : baseName(name), converter->charset->name,
                    &converter->cancel};
  renderer->begin(meta);
  render(session, *renderer);
  session.finish();
  // A cancelled document is not finished: whatever the renderer holds is dropped.
  if (result.status != SAMNA_ERROR_CANCELLED) renderer->end();
  judgeOutput(result, sink, office);
  return session.release();
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" samna_result *samna_convert(samna_converter *converter, const samna_input *input, int format,
                                       const samna_convert_options *options, samna_write_fn write, void *user) {
  return convertWith(converter, input, format, fromConvertOptions(options), write, user);
}

extern "C" samna_result *samna_convert_with(samna_converter *converter, const samna_input *input, int format,
                                            const samna_options *options, samna_write_fn write, void *user) {
  samna_options resolved;
  if (!readOptions(options, resolved)) return failedResult(SAMNA_ERROR_ARGUMENT, "options of an unknown size");
  return convertWith(converter, input, format, resolved, write, user);
}
