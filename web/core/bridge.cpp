// SPDX-License-Identifier: BSD-2-Clause
// What the JavaScript module calls besides the C interface itself: one call's output gathered in
// memory with its result, and the call's line of a migration report as the tool writes it. Every
// document is a file of Emscripten's in-memory file system that the module wrote.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "api/hashes_left.h"
#include "report/sha256.h"
#include "samna/convert.h"

namespace {

// A finished call: the bytes written, the result, and for a conversion its report line.
struct WebCall {
  std::string output;
  samna_result *result = nullptr;
  std::string report;
  bool writeFailed = false;
};

int gather(void *user, const void *data, size_t size) {
  auto *call = static_cast<WebCall *>(user);
  try {
    call->output.append(static_cast<const char *>(data), size);
  } catch (const std::bad_alloc &) {
    call->writeFailed = true;
    return 1;
  }
  return 0;
}

int appendLine(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// The word the tool gives a file: failed, converted, or (with warnings, or no Samna document)
// warnings.
const char *statusWord(const samna_result *result) {
  if (samna_result_status(result) != SAMNA_OK) return "failed";
  const char *confidence = samna_result_confidence(result);
  const bool notSamna = confidence != nullptr && std::strcmp(confidence, "no") == 0;
  return samna_result_warning_count(result) == 0 && !notSamna ? "converted" : "warnings";
}

// The report line of the tool writing `output` into a folder: with the output's size and hash
// when the conversion succeeded. Without its newline.
std::string reportLine(const char *name, const char *output, const samna_result *result) {
  samna_report_entry entry;
  samna_report_entry_init(&entry, sizeof entry);
  entry.path = name;
  entry.status = statusWord(result);
  const bool converted = samna_result_status(result) == SAMNA_OK;
  entry.output = converted && output != nullptr && *output != '\0' ? output : nullptr;
  entry.output_written = entry.output != nullptr ? 1 : 0;
  entry.result = result;
  std::string line;
  if (samna_report_entry_write(&entry, appendLine, &line) != 0) return {};
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The hash of `bytes` in place of the one `key` left to the caller in `line`. Written as JSON
// writes a key, with its quotes, it cannot be part of a string inside the line, where quotes
// are escaped.
void putHash(std::string &line, const std::string &key, const void *bytes, size_t size) {
  const std::string left = key + "\"" + samna::convert::kHashLeftToCaller + "\"";
  const size_t at = line.find(left);
  if (at == std::string::npos) return;
  samna::convert::Sha256 hash;
  hash.update(bytes, size);
  line.replace(at, left.size(), key + "\"" + hash.hex() + "\"");
}

// The time the office packages record, as the core reads it: SOURCE_DATE_EPOCH when `time` is a
// number of seconds, else now.
void setConversionTime(const char *time) {
  if (time != nullptr && *time != '\0') setenv("SOURCE_DATE_EPOCH", time, 1);
  else unsetenv("SOURCE_DATE_EPOCH");
}

samna_options optionsOf(uint32_t width, int salvage, int layout) {
  samna_options options;
  samna_options_init(&options, sizeof options);
  options.width = width;
  options.salvage = salvage;
  options.layout = layout;
  return options;
}

}  // namespace

extern "C" {

// Converts the file at `path`, named `name` in messages and titles, into `format`; `output` is
// the name the report gives its output, `time` the seconds since 1970 the office packages record
// (null or empty: now). Null only when memory is exhausted.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_convert(samna_converter *converter, const char *path, const char *name,
                                                int format, uint32_t width, int salvage, int layout, const char *output,
                                                const char *time) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  setConversionTime(time);
  const samna_input input{path, -1, name};
  const samna_options options = optionsOf(width, salvage, layout);
  // The report line's hashes come later, when the module is asked for the line
  // (samna_web_report_hashed): a conversion for display does not pay for them.
  samna::convert::leaveHashesToCaller(converter);
  call->result = samna_convert_with(converter, &input, format, &options, gather, call);
  if (call->result != nullptr) call->report = reportLine(name, output, call->result);
  return call;
}

// The report line of a conversion, `line`, with the hashes it left to the caller put in: that
// of `input`, the document's bytes, and that of `output` where the line describes an output.
// Null only when memory is exhausted.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_report_hashed(const char *line, const void *input, size_t input_size,
                                                      const void *output, size_t output_size) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  call->report = line;
  putHash(call->report, "\"sha256_in\":", input, input_size);
  putHash(call->report, "\"sha256_out\":", output, output_size);
  return call;
}

// What `samna info --json` prints for the file.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_info(samna_converter *converter, const char *path, const char *name,
                                             int salvage) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  const samna_input input{path, -1, name};
  const samna_options options = optionsOf(0, salvage, SAMNA_LAYOUT_OFF);
  call->result = samna_info_with(converter, &input, 1, &options, gather, call);
  return call;
}

// Whether the file can be a Samna document at all (samna_screen): the result's confidence.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_screen(samna_converter *converter, const char *path, const char *name,
                                               int salvage) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  const samna_input input{path, -1, name};
  const samna_options options = optionsOf(0, salvage, SAMNA_LAYOUT_OFF);
  call->result = samna_screen(converter, &input, &options);
  return call;
}

// A report line of a file the page did not convert (`status` "skipped" or "failed", with its
// reason word and, or else null, a message), or with a result.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_report_line(const char *name, const char *status, const char *reason,
                                                    const char *message) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  samna_report_entry entry;
  samna_report_entry_init(&entry, sizeof entry);
  entry.path = name;
  entry.status = status;
  entry.reason = reason;
  entry.message = message;
  samna_report_entry_write(&entry, gather, call);
  return call;
}

// The report's first line, for the converter's charset and the run's options (a JSON object).
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_report_header(const samna_converter *converter, const char *tool_version,
                                                      const char *options_json) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  samna_report_header(converter, tool_version, options_json, gather, call);
  return call;
}

// The report's last line: the counts by status and the run's time.
EMSCRIPTEN_KEEPALIVE WebCall *samna_web_report_summary(uint32_t converted, uint32_t warnings, uint32_t skipped,
                                                       uint32_t failed, double elapsed_seconds) {
  auto *call = new (std::nothrow) WebCall;
  if (call == nullptr) return nullptr;
  samna_report_summary summary;
  samna_report_summary_init(&summary, sizeof summary);
  summary.converted = converted;
  summary.warnings = warnings;
  summary.skipped = skipped;
  summary.failed = failed;
  summary.elapsed_seconds = elapsed_seconds;
  samna_report_summary_write(&summary, gather, call);
  return call;
}

EMSCRIPTEN_KEEPALIVE const char *samna_web_call_output(const WebCall *call) { return call->output.data(); }
EMSCRIPTEN_KEEPALIVE size_t samna_web_call_output_size(const WebCall *call) { return call->output.size(); }
EMSCRIPTEN_KEEPALIVE const samna_result *samna_web_call_result(const WebCall *call) { return call->result; }
EMSCRIPTEN_KEEPALIVE const char *samna_web_call_report(const WebCall *call) { return call->report.c_str(); }
EMSCRIPTEN_KEEPALIVE int samna_web_call_write_failed(const WebCall *call) { return call->writeFailed ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void samna_web_call_free(WebCall *call) {
  if (call == nullptr) return;
  if (call->result != nullptr) samna_result_free(call->result);
  delete call;
}

}  // extern "C"
