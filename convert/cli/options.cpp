// SPDX-License-Identifier: BSD-2-Clause
#include "options.h"

#include <samna/convert.h>

#include <charconv>
#include <limits>

#include "exit_codes.h"

namespace samna::cli {
namespace {

// Declares the command-line options of convert and info and turns their text into numbers.
// addConvertOptions() and addInfoOptions() bind the fields of the options structs by reference, so
// a struct must outlive the parse that fills it. Numbers are first stored as text: empty text then
// means the option was not given, and a bad value gets the tool's own message. readNumbers() has
// to run after the parse and succeed before the numeric fields are used.
constexpr const char *kConvertExamples =
    "Examples:\n"
    "  samna convert letter.sam                 the text of letter.sam on standard output\n"
    "  samna convert letter.sam -o letter.html --to html\n"
    "  samna convert - --to markdown < letter.sam > letter.md\n"
    "  samna convert -r archive -o converted --to html --report migration.jsonl\n"
    "  samna convert -r archive -o converted --dry-run --report plan.jsonl\n"
    "                                           what a run would do, converting nothing\n"
    "  samna convert -r archive -o converted --skip-existing --report migration.jsonl\n"
    "                                           resumes an interrupted migration\n";

// Separate from kExitCodesHelp, which the convert help and toolFooter() append, so a change to the
// codes there does not reach this text.
constexpr const char *kInfoExamples =
    "Examples:\n"
    "  samna info letter.sam\n"
    "  samna info --json *.sam > documents.jsonl\n"
    "\n"
    "Exit codes: 0 when every file could be read, 4 when one could not, 3 when the filter\n"
    "library is missing or does not fit, 2 for a usage error.\n";

// Being unsigned, it also fixes the number type that readWhole() deduces for --jobs.
constexpr unsigned kMostJobs = 4096;

// The braces give the value stored for a bare --salvage, "chain"; --salvage=all stores "all", and
// without the flag the string stays empty. As a flag it never takes the next argument, so in
// "--salvage letter.sam" the name remains a file. salvageMode() reads the stored word.
void addSalvage(CLI::App &command, std::string &salvage) {
  command
      .add_flag("--salvage{chain}", salvage,
                "Read a damaged file through a repaired view of its blocks; --salvage=all also "
                "brings back text left in unused blocks (it may be deleted text)")
      ->type_name("");
}

// Shared by convert and info, so these options read the same in both. All three are kept as given:
// readStreamLimit() checks maxStream later, while the filter path and the charset name are not
// checked here.
void addCoreOptions(CLI::App &command, std::string &filter, std::string &charset, std::string &maxStream) {
  command
      .add_option("--filter", filter,
                  "The filter library to load (default: $SAMNA_FILTER, then the one beside "
                  "the converter library)")
      ->type_name("PATH");
  command.add_option("--charset", charset, "The single-byte charset of the documents' characters (default CP437)")
      ->type_name("NAME");
  command
      .add_option("--max-stream", maxStream,
                  "Read at most N bytes of a document's stream, or 'none' for no limit (default: "
                  "64 MiB, and 4 times the bytes of the blocks its index names)")
      ->type_name("N");
}

// A whole number of 0 or more, at most `most`.
template <typename Number>
bool readWhole(const std::string &text, Number most, Number &out) {
  // Read in 64 bits whatever Number is, so the limit is tested before the cast: 4294967297 is
  // refused and does not shrink to 1 in a 32-bit field.
  uint64_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end must be reached: "80x"
  // stops after 80 and fails. A sign, a leading blank or a number too large for 64 bits fails as
  // well, and out is left unchanged.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || value > most) return false;
  out = static_cast<Number>(value);
  return true;
}

// No text gives the core's default and "none" lifts the limit, each through a constant of the
// core; other text must be a number.
bool readStreamLimit(const std::string &text, uint64_t &out, std::string &error) {
  if (text.empty()) {
    out = SAMNA_STREAM_DEFAULT;
    return true;
  }
  if (text == "none") {
    out = SAMNA_STREAM_UNLIMITED;
    return true;
  }
  uint64_t n = 0;
  // The largest 64-bit value is refused as well as 0, so a number given by the user lies between 1
  // and 2^64 - 2.
  if (!readWhole(text, std::numeric_limits<uint64_t>::max() - 1, n) || n == 0) {
    error = "--max-stream takes a number of bytes (1 or more) or 'none', not '" + text + "'";
    return false;
  }
  out = n;
  return true;
}

}  // namespace

// Counts on the formats being numbered from 0 without gaps up to SAMNA_FORMAT_COUNT. The names
// come from the core, so a format added there shows up in the help by itself.
std::string formatNames() {
  std::string names;
  for (int format = 0; format < SAMNA_FORMAT_COUNT; ++format) {
    if (format > 0) names += ", ";
    names += samna_format_name(format);
  }
  return names;
}

void addConvertOptions(CLI::App &command, ConvertOptions &options) {
  command.add_option("files", options.files, "Documents to convert; - reads standard input")->type_name("FILE");
  command
      .add_option("-o,--output", options.output,
                  "The output file for one input (default: standard output); the output "
                  "folder for several inputs or -r")
      ->type_name("OUT");
  command
      .add_option("--to", options.to, "The output format: " + formatNames() + " (default text; txt, md and htm too)")
      ->type_name("FORMAT");
  addCoreOptions(command, options.filter, options.charset, options.maxStream);
  command.add_option("--width", options.width, "text: wrap lines at N columns (0: none)")->type_name("N");
  command.add_flag("--layout", options.layout, "text: the page laid out as it was: indents, tab stops and line wraps");
  command.add_flag("--offsets", options.offsets, "events: start each line with its file offset");
  // Takes one or more folders, up to the next option: "-r a b -o out" walks both a and b. A single
  // file therefore has to stand before -r or after another option and its value.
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
  addSalvage(command, options.salvage);
  command.add_flag("--accept-any", options.acceptAny, "Convert a file named here even when it is no Samna document");
  command.add_flag("--dry-run", options.dryRun,
                   "Plan and screen every file, convert nothing; the report says what would be done");
  // Bound to the text, so that readNumbers() can tell a missing -j from a given 0, which it
  // refuses.
  command.add_option("-j,--jobs", options.jobsText, "Convert N files at once (default: one per core)")->type_name("N");
  command.add_flag("-q,--quiet", options.quiet, "No progress bar and no summary");
  command.add_option("--report", options.report, "Write a JSON line per entry to FILE, after a header line")
      ->type_name("FILE");
  // The first part is made a std::string because two C strings cannot be joined with +.
  command.footer(std::string(kConvertExamples) + "\n" + kExitCodesHelp);
}

void addInfoOptions(CLI::App &command, InfoOptions &options) {
  command.add_option("files", options.files, "Files to describe; - reads standard input")->type_name("FILE");
  command.add_flag("--json", options.json, "One JSON object per file, each on a line");
  addSalvage(command, options.salvage);
  addCoreOptions(command, options.filter, options.charset, options.maxStream);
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

// Gives -1 for an unknown word, and readNumbers() tests for a negative value; a caller that skips
// readNumbers() could pass -1 on to the core.
int salvageMode(const std::string &given) {
  if (given.empty()) return SAMNA_SALVAGE_OFF;
  if (given == "chain") return SAMNA_SALVAGE_CHAIN;
  if (given == "all") return SAMNA_SALVAGE_ALL;
  return -1;
}

// Stops at the first bad value and describes only that one. Fields read before it may already be
// set, so after false the struct is not to be used.
bool readNumbers(ConvertOptions &options, std::string &error) {
  if (salvageMode(options.salvage) < 0) {
    error = "--salvage takes no value, or =all, not '" + options.salvage + "'";
    return false;
  }
  // Without --width, widthColumns keeps the value it had. The highest accepted width is 1u << 20,
  // or 1048576 columns, and 0 passes because it means no wrapping.
  if (!options.width.empty() && !readWhole<uint32_t>(options.width, 1u << 20, options.widthColumns)) {
    error = "--width takes a number of columns, 0 or more, not '" + options.width + "'";
    return false;
  }
  // readWhole() accepts 0, so that is refused separately; by then options.jobs already holds the
  // 0.
  if (!options.jobsText.empty() && (!readWhole(options.jobsText, kMostJobs, options.jobs) || options.jobs == 0)) {
    error = "--jobs takes a number of files at once, from 1 to " + std::to_string(kMostJobs) + ", not '" +
            options.jobsText + "'";
    return false;
  }
  return readStreamLimit(options.maxStream, options.streamLimit, error);
}

// The same checks for info, which has no width or number of jobs; the type of the options picks
// the overload.
bool readNumbers(InfoOptions &options, std::string &error) {
  if (salvageMode(options.salvage) < 0) {
    error = "--salvage takes no value, or =all, not '" + options.salvage + "'";
    return false;
  }
  return readStreamLimit(options.maxStream, options.streamLimit, error);
}

}  // namespace samna::cli
