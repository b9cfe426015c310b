// Describing a file: what `samna info` prints, as JSON or for a person.
#include "api/session.h"
#include "info/info.h"
#include "render/sink.h"

using namespace samna::convert;

extern "C" samna_result *samna_info(samna_converter *converter, const samna_input *input, int json,
                                    samna_write_fn write, void *user) {
  if (write == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no write callback");
  InputFile file;
  std::unique_ptr<samna_result> result = openSession(converter, input, file);
  if (result == nullptr || result->status != SAMNA_OK) return result.release();
  const InfoReport report = inspect(file.file, file.size);
  result->confidence = confidenceWord(report.confidence);
  result->warnings = report.findings;
  Sink sink(write, user);
  if (json != 0) writeInfoJson(report, file.name, sink);
  else writeInfoText(report, file.name, sink);
  if (!sink.flush()) {
    result->status = SAMNA_ERROR_OUTPUT;
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_OUTPUT);
  }
  result->bytesOut = sink.bytes();
  result->sha256Out = sink.sha256();
  return result.release();
}
