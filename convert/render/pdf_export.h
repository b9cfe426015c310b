// PDF/A-2b from an OpenDocument text file, made by LibreOffice run headless.
#pragma once

#include <chrono>
#include <string>

namespace samna::convert {

// The longest one document's export may take before LibreOffice is stopped.
inline constexpr std::chrono::seconds kPdfTimeLimit{120};

// Converts `odtPath` into a PDF in `folder` (the same base name, ".pdf"), with LibreOffice's
// user profile in the folder `profile`. Returns the PDF's path, or empty with `error` set.
std::string exportPdf(const std::string &odtPath, const std::string &folder, const std::string &profile,
                      std::string &error, std::chrono::milliseconds limit = kPdfTimeLimit);

}  // namespace samna::convert
