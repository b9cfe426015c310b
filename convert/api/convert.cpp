// Converting a document: the filter's calls through the paragraph model (or straight to a
// streaming renderer) into the caller's sink.
#include <new>

#include "api/formats.h"
#include "api/session.h"
#include "loading/document_reader.h"
#include "model/paragraph_builder.h"
#include "render/office.h"

namespace samna::convert {
namespace {

// Reads the open document into `renderer`, through the paragraph model unless the renderer
// takes the filter's calls itself; a renderer that streams characters gets them as they come.
void render(const samna_converter &converter, BlockFile *source, Renderer &renderer, samna_result &result) {
  if (FilterCalls *calls = renderer.calls()) {
    if (readDocument(*converter.filter, source, *calls) == ReadStatus::kOutOfMemory) {
      result.status = SAMNA_ERROR_MEMORY;
    }
    return;
  }
  ParagraphBuilder builder(*converter.charset, result.warnings, [&](const Paragraph &p) {
    renderer.paragraph(p);
    return true;
  }, dynamic_cast<CharacterStream *>(&renderer));
  if (readDocument(*converter.filter, source, builder) == ReadStatus::kOutOfMemory) {
    result.status = SAMNA_ERROR_MEMORY;
  }
  result.paragraphs = builder.paragraphs();
  result.characters = builder.characters();
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" samna_result *samna_convert(samna_converter *converter, const samna_input *input, int format,
                                       const samna_convert_options *options, samna_write_fn write,
                                       void *user) {
  const FormatEntry *entry = formatEntry(format);
  if (entry == nullptr || write == nullptr) {
    return failedResult(SAMNA_ERROR_ARGUMENT, entry == nullptr ? "unknown format" : "no write callback");
  }
  InputFile file;
  // The walk starts before the hash is read, so that it stays ahead of the filter's read.
  std::unique_ptr<samna_result> result = openSession(converter, input, file, false);
  if (result == nullptr || result->status != SAMNA_OK) return result.release();
  Assessment assessment(file);
  if (!hashSession(file, *result)) return result.release();

  const samna_convert_options none{};
  const samna_convert_options &opts = options != nullptr ? *options : none;
  Sink sink(write, user);
  RenderOptions renderOptions;
  renderOptions.width = opts.width;
  renderOptions.offsets = opts.offsets != 0;
  std::unique_ptr<Renderer> renderer = entry->make(sink, renderOptions);
  auto *office = dynamic_cast<OfficeRenderer *>(renderer.get());
  if (office != nullptr) office->useProfile(converter->officeProfile);
  DocumentMeta meta{opts.title != nullptr ? opts.title : baseName(file.name), converter->charset->name};
  renderer->begin(meta);
  render(*converter, assessment.source(), *renderer, *result);
  renderer->end();
  assessment.finish(*result);
  if (!sink.flush()) {
    result->status = SAMNA_ERROR_OUTPUT;
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_OUTPUT);
  } else if (office != nullptr && office->failure().status != SAMNA_OK) {
    result->status = office->failure().status;
    result->message = file.name + ": " + office->failure().message;
  } else if (result->status == SAMNA_ERROR_MEMORY) {
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_MEMORY);
  }
  result->bytesOut = sink.bytes();
  result->sha256Out = sink.sha256();
  return result.release();
}
