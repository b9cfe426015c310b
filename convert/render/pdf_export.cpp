// SPDX-License-Identifier: BSD-2-Clause
#include "render/pdf_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "loading/child_process.h"

namespace samna::convert {
namespace {

// Runs LibreOffice once per document and waits for it. exportPdf finds the program, runs it with
// its output going to a log in the output folder, and accepts the result only if the expected PDF
// is there. Otherwise pdfFailure turns the outcome and that log into one message. fileUrl and
// pdfFailure also serve PdfOffice, which keeps one LibreOffice running, so their results must suit
// both ways of exporting.
constexpr std::string_view kProgram = kPdfProgram;
constexpr std::string_view kMissing = kPdfProgramMissing;
// The PDF export filter with PDF/A-2b chosen; LibreOffice embeds every font such a file needs.
constexpr std::string_view kFilter = "pdf:writer_pdf_Export:{\"SelectPdfVersion\":{\"type\":\"long\",\"value\":\"2\"}}";
constexpr size_t kLogTailMax = 300;
constexpr uint64_t kBytesPerMebibyte = uint64_t{1} << 20;
// A program killed by a signal, relayed by a shell as its exit status: 128 and the signal.
constexpr int kSignalStatusBase = 128;
// What LibreOffice, the C++ runtime under it or the loader of its libraries writes when memory
// cannot be had.
constexpr std::array<std::string_view, 4> kOutOfMemoryMarks = {"bad_alloc", "Cannot allocate memory", "out of memory",
                                                               "failed to map segment"};

// The last line LibreOffice wrote, for the message of a failure.
std::string logTail(const std::string &logPath) {
  // A log that cannot be opened yields no lines, so the result is empty and pdfFailure leaves out
  // the colon and tail.
  std::ifstream log(logPath);
  std::string line, last;
  while (std::getline(log, line)) {
    if (!line.empty()) last = line;
  }
  if (last.size() > kLogTailMax) last.resize(kLogTailMax);
  return last;
}

// LibreOffice is given only a folder and names the PDF itself, so this has to arrive at the same
// name. Only the last extension goes: "/in/a.b.odt" with folder "/out" gives "/out/a.b.pdf".
std::string pdfPathOf(const std::string &odtPath, const std::string &folder) {
  const size_t slash = odtPath.rfind('/');
  std::string base = odtPath.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return folder + "/" + base + ".pdf";
}

bool isFile(const std::string &path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && s.st_size > 0;
}

bool saysOutOfMemory(const std::string &log) {
  std::string text;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) text += line + '\n';
  return std::any_of(kOutOfMemoryMarks.begin(), kOutOfMemoryMarks.end(),
                     [&](std::string_view mark) { return text.find(mark) != std::string::npos; });
}

// Rounds down: 4 GiB reads "4096 MiB", and anything under 1 MiB reads "0 MiB".
std::string mebibytes(uint64_t bytes) { return std::to_string(bytes / kBytesPerMebibyte) + " MiB"; }

}  // namespace

std::string fileUrl(const std::string &path) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    // Where char is signed, a byte above 0x7F would be negative and its shift would index outside
    // kHex.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '/' ||
                       b == '-' || b == '_' || b == '.' || b == '~';
    if (plain) {
      url += c;
    } else {
      // A space (0x20) becomes "%20"; the byte 0xC3 becomes "%C3".
      url += '%';
      url += kHex[b >> 4];
      url += kHex[b & 0xF];
    }
  }
  return url;
}

std::string pdfFailure(const ProgramOutcome &outcome, const std::string &log, const PdfLimits &limits) {
  using Kind = ProgramOutcome::Kind;
  std::string text;
  const std::string tail = logTail(log);
  switch (outcome.kind) {
    case Kind::kNotStarted: return outcome.error;
    case Kind::kCancelled: return "cancelled; LibreOffice was stopped";
    case Kind::kTimedOut:
      return "LibreOffice did not finish within " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.time).count()) +
             " s and was stopped";
    case Kind::kSignalled: text = "LibreOffice was killed by signal " + std::to_string(outcome.code); break;
    case Kind::kExited:
      text = outcome.code == 0 ? "LibreOffice made no PDF"
                               : "LibreOffice failed with exit status " + std::to_string(outcome.code);
      break;
  }
  // Exit status 0 without a PDF is not counted as failed here, so a mention of memory in the log
  // does not replace that message.
  const bool failed = outcome.kind == Kind::kSignalled || outcome.code != 0;
  if (limits.memory != 0 && failed && saysOutOfMemory(log)) {
    text = "LibreOffice ran out of its memory limit of " + mebibytes(limits.memory) + " and was stopped";
  } else if (limits.memory != 0 && (outcome.kind == Kind::kSignalled || outcome.code > kSignalStatusBase)) {
    // The log does not blame memory here, so the limit is only a hint. Status 137, for example, is
    // 128 + 9, a shell's report of signal 9.
    text += " (it may use " + mebibytes(limits.memory) + " of memory at most)";
  }
  return tail.empty() ? text : text + ": " + tail;
}

std::string exportPdf(const std::string &odtPath, const std::string &folder, const std::string &profile,
                      std::string &error, const PdfLimits &limits) {
  const std::string program = findOnPath(kProgram);
  if (program.empty()) {
    error = kMissing;
    return {};
  }
  // A separate user profile keeps this run from being handed to a LibreOffice already open on the
  // user's own profile.
  const std::vector<std::string> argv = {
      program,        "--headless",         "--norestore", "-env:UserInstallation=" + fileUrl(profile),
      "--convert-to", std::string(kFilter), "--outdir",    folder,
      odtPath};
  const std::string log = folder + "/soffice.log";
  const ProgramOutcome outcome = runProgram(argv, log, {limits.time, limits.memory, limits.cancel});
  std::string pdf = pdfPathOf(odtPath, folder);
  // LibreOffice can exit with 0 and still write nothing, so the status alone does not prove
  // success.
  if (outcome.kind == ProgramOutcome::Kind::kExited && outcome.code == 0 && isFile(pdf)) return pdf;
  error = pdfFailure(outcome, log, limits);
  return {};
}

}  // namespace samna::convert
