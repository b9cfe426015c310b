// SPDX-License-Identifier: BSD-2-Clause
// What a PDF costs, with LibreOffice as installed:
//   office   LibreOffice's own export of each document once it is running: the package handed
//            to the converter's kept office (render/pdf_office.h), the PDF written
//   convert  a whole samna_convert to PDF once the converter's office is running: the document
//            read, packed, exported, and the PDF read back
// and what starting the office adds to the first document. Medians of ROUNDS rounds, each
// over every file in turn; the documents per second of a round.
//
//   samna_pdf_bench ROUNDS FILE...
#include <samna/convert.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "loading/private_folder.h"
#include "render/pdf_office.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int keep(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// One conversion into memory; false, with the message printed, when it fails.
bool convert(samna_converter *converter, const std::string &path, int format, std::string &out) {
  samna_input input{path.c_str(), -1, nullptr};
  out.clear();
  samna_result *result = samna_convert(converter, &input, format, nullptr, keep, &out);
  const bool ok = samna_result_status(result) == SAMNA_OK;
  if (!ok) std::fprintf(stderr, "samna_pdf_bench: %s\n", samna_result_message(result));
  samna_result_free(result);
  return ok;
}

std::string baseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: samna_pdf_bench ROUNDS FILE...\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const std::vector<std::string> files(argv + 2, argv + argc);
  samna_converter *converter = samna_converter_new(nullptr, nullptr);
  if (samna_converter_status(converter) != SAMNA_OK) {
    std::fprintf(stderr, "samna_pdf_bench: %s\n", samna_converter_error(converter));
    return 1;
  }

  samna::convert::PrivateFolder work("samna-pdf-bench");
  std::string error;
  if (!work.ensure(error)) {
    std::fprintf(stderr, "samna_pdf_bench: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> packages;
  std::string bytes;
  for (const std::string &file : files) {
    if (!convert(converter, file, SAMNA_FORMAT_ODT, bytes)) return 1;
    packages.push_back(work.path() + "/" + baseName(file) + ".odt");
    std::ofstream(packages.back(), std::ios::binary) << bytes;
  }

  // The office's own export, through an office kept for the measurement alone.
  std::vector<std::vector<double>> office(files.size()), whole(files.size());
  double officeStart = 0;
  {
    samna::convert::PrivateFolder profile("samna-pdf-bench-profile");
    samna::convert::PdfOffice kept(profile);
    const std::string pdf = work.path() + "/out.pdf";
    for (int r = -1; r < rounds; ++r) {
      for (size_t i = 0; i < files.size(); ++i) {
        const Clock::time_point start = Clock::now();
        const auto done = kept.exportPdf(packages[i], pdf, {}, error);
        const double ms = millisecondsSince(start);
        if (done != samna::convert::PdfOffice::Export::kDone) {
          std::fprintf(stderr, "samna_pdf_bench: %s: %s\n", files[i].c_str(),
                       done == samna::convert::PdfOffice::Export::kUnavailable ? "no LibreOffice to keep running"
                                                                               : error.c_str());
          return 1;
        }
        if (r < 0 && i == 0) officeStart = ms;
        if (r >= 0) office[i].push_back(ms);
      }
    }
  }

  double convertFirst = 0;
  for (int r = -1; r < rounds; ++r) {
    for (size_t i = 0; i < files.size(); ++i) {
      const Clock::time_point start = Clock::now();
      if (!convert(converter, files[i], SAMNA_FORMAT_PDF, bytes)) return 1;
      const double ms = millisecondsSince(start);
      if (r < 0 && i == 0) convertFirst = ms;
      if (r >= 0) whole[i].push_back(ms);
    }
  }
  samna_converter_free(converter);

  std::printf("%-24s | %12s %12s\n", "median ms", "office", "convert");
  std::printf("-------------------------+--------------------------\n");
  double officeSum = 0, wholeSum = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    officeSum += median(office[i]);
    wholeSum += median(whole[i]);
    std::printf("%-24s | %12.1f %12.1f\n", baseName(files[i]).c_str(), median(office[i]), median(whole[i]));
  }
  std::printf("%-24s | %12.1f %12.1f\n", "documents per second", 1000 * files.size() / officeSum,
              1000 * files.size() / wholeSum);
  std::printf("the first document, the office's start with it: %.0f ms (office), %.0f ms (convert)\n", officeStart,
              convertFirst);
  return 0;
}
