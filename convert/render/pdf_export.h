// SPDX-License-Identifier: BSD-2-Clause
// PDF/A-2b from an OpenDocument text file, made by LibreOffice run headless.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "loading/cancellation.h"
#include "loading/child_process.h"

namespace samna::convert {

// The program that makes PDF, and what to say when it is not there.
inline constexpr const char *kPdfProgram = "soffice";
inline constexpr const char *kPdfProgramMissing =
    "PDF needs LibreOffice: install libreoffice-writer-nogui (no soffice on PATH)";

// The longest one document's export may take before LibreOffice is stopped.
inline constexpr std::chrono::seconds kPdfTimeLimit{120};

// The most address space LibreOffice may take (RLIMIT_AS, for it and every process it starts).
// LibreOffice 7.4 needs about 250 MiB of it to start and export a short document (under 192 MiB
// it crashes at once); 4 GiB leaves room for long documents and still stops a runaway export.
inline constexpr uint64_t kPdfMemoryLimit = uint64_t{4} << 30;

struct PdfLimits {
  std::chrono::milliseconds time = kPdfTimeLimit;
  uint64_t memory = kPdfMemoryLimit;     // bytes; 0: none
  const Cancellation *cancel = nullptr;  // LibreOffice is stopped within 100 ms of a request
};

// What a failed export comes to, in a person's words: how LibreOffice ended (the memory limit
// named where the log says memory ran out) and the last line of its log.
std::string pdfFailure(const ProgramOutcome &outcome, const std::string &logPath, const PdfLimits &limits);

// A path as a file URL, every byte outside the unreserved set and '/' percent-encoded.
std::string fileUrl(const std::string &path);

// Converts `odtPath` into a PDF in `folder` (the same base name, ".pdf"), with LibreOffice's
// user profile in the folder `profile`. Returns the PDF's path, or empty with `error` set.
std::string exportPdf(const std::string &odtPath, const std::string &folder, const std::string &profile,
                      std::string &error, const PdfLimits &limits = {});
inline std::string exportPdf(const std::string &odtPath, const std::string &folder, const std::string &profile,
                             std::string &error, std::chrono::milliseconds time) {
  return exportPdf(odtPath, folder, profile, error, PdfLimits{time});
}

}  // namespace samna::convert
