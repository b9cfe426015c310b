// SPDX-License-Identifier: BSD-2-Clause
// samna: converts Samna word-processor documents and describes them.
#include <CLI/CLI.hpp>
#include <csignal>
#include <exception>
#include <new>

#include "atomic_output.h"
#include "console.h"
#include "convert_command.h"
#include "exit_codes.h"
#include "info_command.h"
#include "options.h"
#include "version.h"
#include "view_command.h"

namespace samna::cli {
namespace {

struct CommandLine {
  CLI::App app{
      "Converts Samna word-processor documents to text, Markdown, HTML, RTF, ODT, DOCX, PDF "
      "or a trace of the filter's output calls, and describes them.",
      "samna"};
  CLI::App *convert = nullptr;
  CLI::App *info = nullptr;
  CLI::App *view = nullptr;
  ConvertOptions convertOptions;
  InfoOptions infoOptions;
  ViewOptions viewOptions;
  bool version = false;

  CommandLine() {
    app.add_flag("--version", version, "Print the versions of the tool, the converter core and the filter library");
    app.footer(toolFooter());
    app.require_subcommand(0, 1);
    convert = app.add_subcommand("convert", "Convert documents to another format");
    addConvertOptions(*convert, convertOptions);
    info = app.add_subcommand("info", "Describe files: what they are and what they hold");
    addInfoOptions(*info, infoOptions);
    view = app.add_subcommand("view", "Show a document in the terminal, laid out as the page was");
    addViewOptions(*view, viewOptions);
  }
};

// The subcommand a command line names, for the help to point at: "convert", "info", "view", or
// empty.
std::string subcommandOf(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "convert" || arg == "info" || arg == "view") return arg;
  }
  return {};
}

// What comes after the parser's own "...: " in its message.
std::string afterColon(const std::string &what) {
  const size_t colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// The parser's complaint in the tool's own words, pointing at the help of the command in use.
std::string parseMessage(const CLI::ParseError &error, int argc, char **argv) {
  const std::string command = subcommandOf(argc, argv);
  const std::string what = error.what();
  std::string said;
  if (dynamic_cast<const CLI::ExtrasError *>(&error) != nullptr) {
    const std::string extra = afterColon(what);
    const std::string first = extra.substr(0, extra.find(' '));
    if (command.empty() && argc > 1 && argv[1][0] != '-') {
      said = "unknown command '" + std::string(argv[1]) + "' (the commands are convert, info and view)";
    } else if (!first.empty() && first[0] == '-') {
      said = "unknown option " + first;
    } else {
      said = "unexpected argument '" + first + "'";
    }
  } else if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr) {
    said = what.substr(0, what.find(':')) + " needs a value";
  } else {
    said = "cannot read the command line: " + what;
  }
  return said + " (see 'samna " + (command.empty() ? "" : command + " ") + "--help')";
}

// A help request is a success, anything else that stops the parse a usage error.
Exit parseFailure(CommandLine &line, const CLI::ParseError &error, int argc, char **argv, Console &console) {
  if (error.get_exit_code() == 0) {
    line.app.exit(error);
    return Exit::kOk;
  }
  console.line(parseMessage(error, argc, argv));
  return Exit::kUsage;
}

Exit run(int argc, char **argv, Console &console) {
  CommandLine line;
  try {
    line.app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    return parseFailure(line, error, argc, argv, console);
  }
  if (line.version) return printVersion(console);
  if (line.convert->parsed()) return runConvert(line.convertOptions, console);
  if (line.info->parsed()) return runInfo(line.infoOptions, console);
  if (line.view->parsed()) return runView(line.viewOptions, console);
  console.line("no command given: use 'samna convert', 'samna info' or 'samna view' (see 'samna --help')");
  return Exit::kUsage;
}

}  // namespace
}  // namespace samna::cli

int main(int argc, char **argv) {
  using namespace samna::cli;
  rememberUmask();
  // A file size limit makes a write fail (EFBIG) instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  Console console;
  try {
    return code(run(argc, argv, console));
  } catch (const std::bad_alloc &) {
    console.line("out of memory");
  } catch (const std::exception &error) {
    console.line(error.what());
  }
  return code(Exit::kFailure);
}
