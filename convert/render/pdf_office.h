// SPDX-License-Identifier: BSD-2-Clause
// The converter's LibreOffice for PDF, kept running from the converter's first PDF on, so that a
// document costs its export and not an office start: one process group (the driver of
// render/pdf_driver.h and LibreOffice under it), with the converter's profile, under the memory
// limit, each export under the time limit and stopped within 50 ms of a cancellation. A failed
// export, one past its limit and a cancelled one stop it; the next document starts it again, so
// one bad document costs only itself and a restart. It ends with the converter. Where no
// LibreOffice can be kept running (no python3-uno, a program that ends at once), the converter
// exports each document with a LibreOffice of its own instead (render/pdf_export.h).
#pragma once

#include <memory>
#include <string>

#include "loading/child_process.h"
#include "loading/private_folder.h"
#include "render/pdf_export.h"

namespace samna::convert {

class PdfOffice {
 public:
  explicit PdfOffice(PrivateFolder &profile) : profile_(profile) {}
  // Ends LibreOffice, and waits a little for it to end on its own, before the profile goes.
  ~PdfOffice();
  PdfOffice(const PdfOffice &) = delete;
  PdfOffice &operator=(const PdfOffice &) = delete;

  enum class Export { kDone, kFailed, kUnavailable };
  // Exports `odtPath` into `pdfPath`. kFailed with `error` set; kUnavailable when no LibreOffice
  // can be kept running, which stays so for this converter.
  Export exportPdf(const std::string &odtPath, const std::string &pdfPath, const PdfLimits &limits, std::string &error);
  // The converter's LibreOffice profile, for an export of its own where none is kept running.
  PrivateFolder &profile() { return profile_; }

 private:
  enum class Start { kReady, kFailed, kUnavailable };
  Start start(std::chrono::steady_clock::time_point deadline, const PdfLimits &limits, std::string &error);
  // The answer to a request or to the start, as a failure's words; stops LibreOffice.
  std::string failure(RunningProgram::Wait wait, const std::string &said, const PdfLimits &limits);
  void stop();

  PrivateFolder &profile_;
  std::unique_ptr<RunningProgram> office_;
  std::string log_;
  unsigned starts_ = 0;
  bool unavailable_ = false;
};

}  // namespace samna::convert
