// SPDX-License-Identifier: BSD-2-Clause
// Describing a file: what `samna info` prints, as JSON or for a person. The core's walk says what
// the file holds; the filter's read, counted by the paragraph builder, says how many paragraphs
// and characters a conversion delivers, so that info and a conversion agree.
#include "info/info.h"

#include "api/options.h"
#include "api/session.h"
#include "model/paragraph_builder.h"
#include "render/sink.h"

namespace samna::convert {
namespace {

// Takes the characters as they come and keeps nothing.
class Counting : public CharacterStream {
 public:
  void put(char32_t, Special) override {}
};

samna_result *infoWith(samna_converter *converter, const samna_input *input, int json, const samna_options &options,
                       samna_write_fn write, void *user) {
  if (write == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no write callback");
  Session session(converter, input, options);
  if (!session.start()) {
    samna_result *result = session.result();
    // An input that cannot be read still has its line, so that lines and inputs pair up.
    if (json != 0 && result != nullptr && !session.input().name.empty()) {
      Sink sink(write, user);
      writeInfoError(session.input().name, result->message, samna_result_reason(result), sink);
      sink.flush();
    }
    return session.release();
  }
  samna_result &result = *session.result();
  Warnings readWarnings;
  Counting counting;
  ParagraphBuilder builder(
      *converter->charset, readWarnings, [](const Paragraph &) { return true; }, &counting);
  session.read(builder);
  InfoReport report = session.finish();
  report.paragraphs = builder.paragraphs();
  report.characters = builder.characters();
  // The file's own size, also when a repaired view was read.
  report.size = session.input().size;
  if (const salvage::RepairedView *view = session.view()) {
    report.salvageWords = salvage::salvageSummary(view->stats());
    report.salvageJson = salvage::salvageJson(view->stats()).dump();
    // The repairs come first, as in a conversion's warnings.
    Warnings findings = view->repairs();
    for (const Warning &w : report.findings.items) findings.add(w.kind, w.message, w.streamOffset, w.fileOffset);
    findings.dropped += report.findings.dropped;
    report.findings = std::move(findings);
  }
  if (result.status != SAMNA_OK) return session.release();
  result.warnings = report.findings;
  result.paragraphs = report.paragraphs;
  result.characters = report.characters;
  Sink sink(write, user);
  const std::string &name = session.input().name;
  if (json != 0) writeInfoJson(report, name, sink);
  else writeInfoText(report, name, sink);
  if (!sink.flush()) result.fail(SAMNA_ERROR_OUTPUT, samna_status_message(SAMNA_ERROR_OUTPUT));
  result.bytesOut = sink.bytes();
  result.sha256Out = sink.sha256();
  return session.release();
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" samna_result *samna_info(samna_converter *converter, const samna_input *input, int json,
                                    samna_write_fn write, void *user) {
  return infoWith(converter, input, json, defaultOptions(), write, user);
}

extern "C" samna_result *samna_info_with(samna_converter *converter, const samna_input *input, int json,
                                         const samna_options *options, samna_write_fn write, void *user) {
  samna_options resolved;
  if (!readOptions(options, resolved)) return failedResult(SAMNA_ERROR_ARGUMENT, "options of an unknown size");
  return infoWith(converter, input, json, resolved, write, user);
}
