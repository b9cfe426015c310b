// Describing a file: what info prints.
#include "api/session.h"
#include "render/sink.h"

using namespace samna::convert;

extern "C" samna_result *samna_info(samna_converter *converter, const samna_input *input, int json,
                                    samna_write_fn write, void *user) {
  if (write == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no write callback");
  InputFile file;
  std::unique_ptr<samna_result> result = openSession(converter, input, file);
  if (result == nullptr || result->status != SAMNA_OK) return result.release();
  assess(file, *result);
  Sink sink(write, user);
  sink.put(json != 0 ? "{}\n" : "\n");
  if (!sink.flush()) {
    result->status = SAMNA_ERROR_OUTPUT;
    result->message = file.name + ": " + samna_status_message(SAMNA_ERROR_OUTPUT);
  }
  return result.release();
}
