// SPDX-License-Identifier: BSD-2-Clause
#include "view_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace samna::cli {
namespace {

// The document's line in columns: 7.5 inches at ten characters to the inch.
constexpr uint32_t kDocumentLine = 75;

// Null and empty count alike, so NO_COLOR= with no value does not turn escapes off.
bool setAndNotEmpty(const char *value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<ColorChoice> colorChoiceOf(const std::string &name) {
  if (name == "auto") return ColorChoice::kAuto;
  if (name == "always") return ColorChoice::kAlways;
  if (name == "never") return ColorChoice::kNever;
  return std::nullopt;
}

bool useEscapes(ColorChoice choice, const char *noColor, const char *term, bool toTerminal) {
  if (choice != ColorChoice::kAuto) return choice == ColorChoice::kAlways;
  if (setAndNotEmpty(noColor)) return false;
  // The test for a set TERM has to come before strcmp, which must not be given a null pointer.
  return toTerminal && setAndNotEmpty(term) && std::strcmp(term, "dumb") != 0;
}

uint32_t viewWidth(uint32_t requested, uint32_t terminalColumns) {
  if (requested != 0) return requested;
  // 60 columns give 60, while 75 or 120 give 0, so a wide terminal does not stretch the line.
  if (terminalColumns != 0 && terminalColumns < kDocumentLine) return terminalColumns;
  return 0;
}

uint32_t terminalColumns(int fd) {
  winsize size{};
  // A terminal that reports 0 columns gives 0 as well, which viewWidth takes as unknown.
  if (::isatty(fd) == 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace samna::cli
