// SPDX-License-Identifier: BSD-2-Clause
#include "version.h"

#include <samna/convert.h>
#include <unistd.h>

#include <string>

#include "core.h"
#include "sinks.h"

namespace samna::cli {
namespace {

// Gathers the version text in one string and writes it to standard output at the end. The filter's
// line is added only when a converter opens and gives its identity; absent strings in it show as
// "?".
std::string filterLine(const samna_filter_identity &identity) {
  const auto text = [](const char *s) { return std::string(s != nullptr ? s : "?"); };
  return "filter " + text(identity.path) + " (id " + std::to_string(identity.filter_id) + ", built " +
         text(identity.build_date) + " " + text(identity.build_time) + ")\n";
}

}  // namespace

Exit printVersion(Console &console) {
  std::string text = std::string("samna ") + SAMNA_TOOL_VERSION + "\nconverter core " + samna_convert_version() + "\n";
  Exit exit = Exit::kOk;
  Converter converter = openConverter("", "CP437", console, exit);
  // Without a converter the two version lines are still printed, and exit carries what
  // openConverter put there.
  if (converter != nullptr) {
    const samna_filter_identity *identity = samna_converter_identity(converter.get());
    if (identity != nullptr) text += filterLine(*identity);
  }
  if (writeAll(STDOUT_FILENO, text.data(), text.size()) != 0) return worse(exit, Exit::kOutput);
  return exit;
}

}  // namespace samna::cli
