// samna: converts Samna word-processor documents and describes them.
#include <exception>
#include <new>

#include <CLI/CLI.hpp>

#include "atomic_output.h"
#include "console.h"
#include "convert_command.h"
#include "exit_codes.h"
#include "info_command.h"
#include "options.h"
#include "version.h"

namespace samna::cli {
namespace {

struct CommandLine {
  CLI::App app{
      "Converts Samna word-processor documents to text, Markdown, HTML, RTF, ODT, DOCX, PDF "
      "or a trace of the filter's output calls, and describes them.",
      "samna"};
  CLI::App *convert = nullptr;
  CLI::App *info = nullptr;
  ConvertOptions convertOptions;
  InfoOptions infoOptions;
  bool version = false;

  CommandLine() {
    app.add_flag("--version", version,
                 "Print the versions of the tool, the converter core and the filter library");
    app.footer(toolFooter());
    app.require_subcommand(0, 1);
    convert = app.add_subcommand("convert", "Convert documents to another format");
    addConvertOptions(*convert, convertOptions);
    info = app.add_subcommand("info", "Describe files: what they are and what they hold");
    addInfoOptions(*info, infoOptions);
  }
};

// CLI11's own exit codes are not the tool's: a help request is a success, anything else that
// stops the parse is a usage error.
Exit parseFailure(CommandLine &line, const CLI::ParseError &error, Console &console) {
  if (error.get_exit_code() == 0) {
    line.app.exit(error);
    return Exit::kOk;
  }
  console.line(error.what());
  console.line("run 'samna --help' for the commands and their options");
  return Exit::kUsage;
}

Exit run(int argc, char **argv, Console &console) {
  CommandLine line;
  try {
    line.app.parse(argc, argv);
  } catch (const CLI::ParseError &error) {
    return parseFailure(line, error, console);
  }
  if (line.version) return printVersion(console);
  if (line.convert->parsed()) return runConvert(line.convertOptions, console);
  if (line.info->parsed()) return runInfo(line.infoOptions, console);
  console.line("no command given: use 'samna convert' or 'samna info' (see 'samna --help')");
  return Exit::kUsage;
}

}  // namespace
}  // namespace samna::cli

int main(int argc, char **argv) {
  using namespace samna::cli;
  rememberUmask();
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
