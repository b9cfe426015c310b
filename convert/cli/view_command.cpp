// SPDX-License-Identifier: BSD-2-Clause
#include "view_command.h"

#include <samna/convert.h>
#include <unistd.h>

#include <cstdlib>

#include "core.h"
#include "messages.h"
#include "verdict.h"
#include "view_pager.h"
#include "view_terminal.h"

namespace samna::cli {
namespace {

constexpr const char *kViewExamples =
    "Examples:\n"
    "  samna view letter.sam                 the letter in the terminal, through less\n"
    "  samna view --color=never letter.sam   without bold, italic and underline\n"
    "  samna view letter.sam > letter.txt    the laid-out text, as convert --to text --layout\n"
    "\n"
    "The pager is $PAGER, else less (with LESS=FRX when LESS is unset); PAGER=cat writes\n"
    "directly. NO_COLOR (set and not empty) turns the escapes off unless --color says otherwise.\n";

// A warning's text on the screen: the core's words and the file's name, with any control
// character of a name shown as '?'.
std::string printable(std::string text) {
  for (char &c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

// On a terminal the warnings follow the text after a blank line, in the pager when there is one;
// else they go to standard error, so that standard output stays the document's text.
void showWarnings(ViewOutput &out, bool toTerminal, Console &console, const std::string &name,
                  const samna_result *result) {
  const size_t count = samna_result_warning_count(result);
  if (count == 0) return;
  if (!toTerminal) return printWarnings(console, name, result, false);
  std::string text = "\n";
  for (size_t i = 0; i < count; ++i) text += "samna: " + printable(warningLine(name, result, i, false)) + "\n";
  out.write(text);
}

// Whether the file can be shown at all: it opens, and it can be a Samna document.
std::optional<Exit> screenFile(samna_converter *converter, const samna_input &input, Console &console) {
  const Result screened(samna_screen(converter, &input, nullptr));
  if (samna_result_status(screened.get()) != SAMNA_OK) {
    printFailure(console, screened.get());
    return exitForStatus(samna_result_status(screened.get()));
  }
  if (notSamna(screened.get())) {
    console.line(input.path + std::string(": ") + samna_status_message(SAMNA_ERROR_NOT_SAMNA));
    return Exit::kNotSamna;
  }
  return std::nullopt;
}

samna_options viewSettings(const ViewOptions &options, bool toTerminal) {
  samna_options settings;
  samna_options_init(&settings, sizeof settings);
  const bool escapes = useEscapes(colorChoiceOf(options.color).value_or(ColorChoice::kAuto), std::getenv("NO_COLOR"),
                                  std::getenv("TERM"), toTerminal);
  settings.layout = escapes ? SAMNA_LAYOUT_TERMINAL : SAMNA_LAYOUT_PLAIN;
  settings.width = viewWidth(options.width, terminalColumns(STDOUT_FILENO));
  return settings;
}

}  // namespace

void addViewOptions(CLI::App &command, ViewOptions &options) {
  command.add_option("file", options.file, "The document to show")->type_name("FILE")->required();
  command
      .add_option("--color", options.color,
                  "Bold, italic and underline as terminal escapes: auto (on a terminal, unless "
                  "NO_COLOR is set), always or never")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  command
      .add_option("--width", options.width,
                  "Lay the lines out on N columns (default: the document's 75, or the terminal's "
                  "width when narrower)")
      ->type_name("N");
  command
      .add_option("--filter", options.filter,
                  "The filter library to load (default: $SAMNA_FILTER, then the one beside the "
                  "converter library)")
      ->type_name("PATH");
  command
      .add_option("--charset", options.charset, "The single-byte charset of the document's characters (default CP437)")
      ->type_name("NAME");
  command.footer(kViewExamples);
}

Exit runView(const ViewOptions &options, Console &console) {
  Exit exit = Exit::kOk;
  Converter converter = openConverter(options.filter, options.charset, console, exit);
  if (converter == nullptr) return exit;
  const samna_input input{options.file.c_str(), -1, nullptr};
  if (const std::optional<Exit> refused = screenFile(converter.get(), input, console)) return *refused;

  const bool toTerminal = ::isatty(STDOUT_FILENO) != 0;
  const samna_options settings = viewSettings(options, toTerminal);
  ViewOutput out(toTerminal ? choosePager(std::getenv("PAGER"), onPath("less", std::getenv("PATH"))) : PagerCommand{});
  const Result result(
      samna_convert_with(converter.get(), &input, SAMNA_FORMAT_TEXT, &settings, ViewOutput::write, &out));
  const int status = samna_result_status(result.get());
  // A reader that quit early (q in the pager) wanted no more: that is no failure.
  if (out.readerGone()) return Exit::kOk;
  if (status != SAMNA_OK) {
    out.finish();
    printFailure(console, result.get());
    return exitForStatus(status);
  }
  showWarnings(out, toTerminal, console, options.file, result.get());
  out.finish();
  return Exit::kOk;
}

}  // namespace samna::cli
