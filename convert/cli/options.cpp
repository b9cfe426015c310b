#include "options.h"

#include <samna/convert.h>

#include "exit_codes.h"

namespace samna::cli {
namespace {

constexpr const char *kConvertExamples =
    "Examples:\n"
    "  samna convert letter.sam                 the text of letter.sam on standard output\n"
    "  samna convert letter.sam -o letter.html --to html\n"
    "  samna convert - --to markdown < letter.sam > letter.md\n"
    "  samna convert -r archive -o converted --to html --report migration.jsonl\n"
    "  samna convert -r archive -o converted --skip-existing --report migration.jsonl\n"
    "                                           resumes an interrupted migration\n";

constexpr const char *kInfoExamples =
    "Examples:\n"
    "  samna info letter.sam\n"
    "  samna info --json *.sam > documents.jsonl\n"
    "\n"
    "Exit codes: 0 when every file could be read, 4 when one could not, 3 when the filter\n"
    "library is missing or does not fit, 2 for a usage error.\n";

constexpr unsigned kMostJobs = 4096;

// From 1 to kMostJobs, without the validator's name in the help.
CLI::Validator jobRange() {
  CLI::Validator validator = CLI::Range(1u, kMostJobs);
  validator.description("");
  return validator;
}

void addCoreOptions(CLI::App &command, std::string &filter, std::string &charset) {
  command
      .add_option("--filter", filter,
                  "The filter library to load (default: $SAMNA_FILTER, then the one beside "
                  "the converter library)")
      ->type_name("PATH");
  command
      .add_option("--charset", charset,
                  "The single-byte charset of the documents' characters (default CP437)")
      ->type_name("NAME");
}

}  // namespace

std::string formatNames() {
  std::string names;
  for (int format = 0; format < SAMNA_FORMAT_COUNT; ++format) {
    if (format > 0) names += ", ";
    names += samna_format_name(format);
  }
  return names;
}

void addConvertOptions(CLI::App &command, ConvertOptions &options) {
  command.add_option("files", options.files, "Documents to convert; - reads standard input")
      ->type_name("FILE");
  command
      .add_option("-o,--output", options.output,
                  "The output file for one input (default: standard output); the output "
                  "folder for several inputs or -r")
      ->type_name("OUT");
  command.add_option("--to", options.to, "The output format: " + formatNames() + " (default text)")
      ->type_name("FORMAT");
  addCoreOptions(command, options.filter, options.charset);
  command.add_option("--width", options.width, "text: wrap lines at N characters (0: none)")
      ->type_name("N");
  command.add_flag("--offsets", options.offsets, "events: start each line with its file offset");
  command
      .add_option("-r,--recursive", options.folders,
                  "Convert every file in these folders and their subfolders, keeping the "
                  "folder structure under -o")
      ->type_name("DIR")
      ->expected(1, -1);
  command.add_flag("--skip-existing", options.skipExisting,
                   "Leave outputs that already exist (resumes a run; the report is appended to)");
  command.add_flag("--strict", options.strict,
                   "Fail on warnings, damaged documents and files that are no Samna documents");
  command.add_option("-j,--jobs", options.jobs, "Convert N files at once (default: one per core)")
      ->type_name("N")
      ->check(jobRange());
  command.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
  command
      .add_option("--report", options.report,
                  "Write a JSON line per input to FILE, after a header line")
      ->type_name("FILE");
  command.footer(std::string(kConvertExamples) + "\n" + kExitCodesHelp);
}

void addInfoOptions(CLI::App &command, InfoOptions &options) {
  command.add_option("files", options.files, "Files to describe; - reads standard input")
      ->type_name("FILE")
      ->required();
  command.add_flag("--json", options.json, "One JSON object per file, each on a line");
  addCoreOptions(command, options.filter, options.charset);
  command.footer(kInfoExamples);
}

std::string toolFooter() {
  return std::string(
             "Examples:\n"
             "  samna convert letter.sam -o letter.txt\n"
             "  samna convert -r archive -o converted --to html\n"
             "  samna info letter.sam\n"
             "\n"
             "Run 'samna COMMAND --help' for a command's options.\n\n") +
         kExitCodesHelp;
}

}  // namespace samna::cli
