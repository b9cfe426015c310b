#include "messages.h"

#include <system_error>

#include "verdict.h"

namespace samna::cli {
namespace {

void appendOffsets(std::string &line, int64_t fileOffset, int64_t streamOffset) {
  if (fileOffset < 0 && streamOffset < 0) return;
  line += " (";
  if (fileOffset >= 0) line += "file offset " + std::to_string(fileOffset);
  if (fileOffset >= 0 && streamOffset >= 0) line += ", ";
  if (streamOffset >= 0) line += "stream offset " + std::to_string(streamOffset);
  line += ')';
}

const char *severity(bool strict) { return strict ? ": error: " : ": warning: "; }

}  // namespace

std::string warningLine(const std::string &name, const samna_result *result, size_t i,
                        bool strict) {
  const char *message = samna_result_warning_message(result, i);
  std::string line = name + severity(strict) + (message != nullptr ? message : "");
  appendOffsets(line, samna_result_warning_file_offset(result, i),
                samna_result_warning_stream_offset(result, i));
  return line;
}

void printFailure(Console &console, const samna_result *result) {
  console.line(samna_result_message(result));
}

void printWarnings(Console &console, const std::string &name, const samna_result *result,
                   bool strict) {
  // What reading a file of another kind as a document runs into says nothing more than this.
  if (notSamna(result)) {
    console.line(name + severity(strict) + samna_status_message(SAMNA_ERROR_NOT_SAMNA));
    return;
  }
  const size_t count = samna_result_warning_count(result);
  for (size_t i = 0; i < count; ++i) console.line(warningLine(name, result, i, strict));
}

std::string systemError(const std::string &name, const char *what, int error) {
  return name + ": " + what + ": " + std::generic_category().message(error);
}

}  // namespace samna::cli
