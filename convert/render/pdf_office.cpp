// SPDX-License-Identifier: BSD-2-Clause
#include "render/pdf_office.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "render/pdf_driver.h"

namespace samna::convert {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// How long LibreOffice may take to end on its own with the converter, before it is killed.
constexpr std::chrono::milliseconds kEndingGrace{5000};

constexpr const char *kSystemPython = "/usr/bin/python3";

bool isExecutable(const std::string &path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// LibreOffice's own Python where it brings one (beside the real soffice), else the system's, which
// python3-uno is made for, else the first on PATH.
std::string officePython(const std::string &soffice) {
  if (char *real = realpath(soffice.c_str(), nullptr)) {
    std::string folder = real;
    std::free(real);
    folder.resize(folder.rfind('/'));
    if (isExecutable(folder + "/python")) return folder + "/python";
  }
  if (isExecutable(kSystemPython)) return kSystemPython;
  return findOnPath("python3");
}

std::string baseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

bool isPdfFile(const std::string &path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && s.st_size > 0;
}

// How LibreOffice ended, as the driver gives it (Popen.returncode: below 0 a signal); null
// while it runs.
ProgramOutcome officeOutcome(const Json &status) {
  ProgramOutcome outcome;
  outcome.kind = ProgramOutcome::Kind::kExited;
  if (!status.is_number_integer()) return outcome;
  const int code = status.get<int>();
  if (code < 0) {
    outcome.kind = ProgramOutcome::Kind::kSignalled;
    outcome.code = -code;
  } else {
    outcome.code = code;
  }
  return outcome;
}

Json parsed(const std::string &line) { return Json::parse(line, nullptr, false); }

}  // namespace

PdfOffice::~PdfOffice() {
  if (office_ != nullptr && office_->ours()) office_->finish(kEndingGrace);
}

void PdfOffice::stop() {
  if (office_ != nullptr) office_->kill();
  office_.reset();
}

PdfOffice::Start PdfOffice::start(Clock::time_point deadline, const PdfLimits &limits, std::string &error) {
  const std::string soffice = findOnPath(kPdfProgram);
  const std::string python = soffice.empty() ? std::string() : officePython(soffice);
  if (python.empty() || !profile_.ensure(error)) return Start::kUnavailable;
  log_ = profile_.path() + "/soffice.log";
  // A pipe of its own for each start: one a killed LibreOffice left never answers the next.
  const std::string pipe = baseName(profile_.path()) + "-" + std::to_string(++starts_);
  office_ = RunningProgram::start({python, "-I", "-c", kPdfDriverProgram, soffice, fileUrl(profile_.path()), pipe},
                                  log_, limits.memory, error);
  if (office_ == nullptr) return Start::kUnavailable;
  std::string line;
  const RunningProgram::Wait wait = office_->receive(line, deadline, limits.cancel);
  const Json answer = wait == RunningProgram::Wait::kLine ? parsed(line) : Json();
  if (answer.is_object() && answer.value("ready", false)) return Start::kReady;
  if (answer.is_object() && answer.contains("unavailable")) {
    stop();
    return Start::kUnavailable;
  }
  error = failure(wait, line, limits);
  return Start::kFailed;
}

std::string PdfOffice::failure(RunningProgram::Wait wait, const std::string &said, const PdfLimits &limits) {
  ProgramOutcome outcome;
  const Json answer = wait == RunningProgram::Wait::kLine ? parsed(said) : Json();
  office_->kill();
  switch (wait) {
    case RunningProgram::Wait::kCancelled: outcome.kind = ProgramOutcome::Kind::kCancelled; break;
    case RunningProgram::Wait::kTimedOut: outcome.kind = ProgramOutcome::Kind::kTimedOut; break;
    case RunningProgram::Wait::kEnded:
      // The driver went without a word: how it ended.
      outcome = office_->outcome();
      break;
    case RunningProgram::Wait::kLine:
      outcome = answer.is_object() ? officeOutcome(answer.value("status", Json())) : ProgramOutcome{};
      if (outcome.kind == ProgramOutcome::Kind::kExited && outcome.code == 0) {
        // LibreOffice is still there: its own word for what went wrong.
        const std::string why = answer.is_object() ? answer.value("error", std::string()) : said;
        stop();
        return "LibreOffice made no PDF" + (why.empty() ? std::string() : ": " + why);
      }
      break;
  }
  stop();
  return pdfFailure(outcome, log_, limits);
}

PdfOffice::Export PdfOffice::exportPdf(const std::string &odtPath, const std::string &pdfPath, const PdfLimits &limits,
                                       std::string &error) {
  if (unavailable_) return Export::kUnavailable;
  const Clock::time_point deadline = Clock::now() + limits.time;
  // A process forked from the one that started it leaves it alone and starts one of its own.
  if (office_ != nullptr && !office_->ours()) office_.reset();
  // One that ended after the last document (it could not close it) is started again first.
  if (office_ != nullptr && !office_->quiet()) stop();
  if (office_ == nullptr) {
    switch (start(deadline, limits, error)) {
      case Start::kReady: break;
      case Start::kFailed: return Export::kFailed;
      case Start::kUnavailable: unavailable_ = true; return Export::kUnavailable;
    }
  }
  std::string line;
  RunningProgram::Wait wait = RunningProgram::Wait::kEnded;
  if (office_->send(Json{{"odt", odtPath}, {"pdf", pdfPath}}.dump())) {
    wait = office_->receive(line, deadline, limits.cancel);
  }
  const Json answer = wait == RunningProgram::Wait::kLine ? parsed(line) : Json();
  if (answer.is_object() && answer.value("ok", false) && isPdfFile(pdfPath)) return Export::kDone;
  error = failure(wait, line, limits);
  return Export::kFailed;
}

}  // namespace samna::convert
