// SPDX-License-Identifier: BSD-2-Clause
// PDF/A-2b: the document rendered as OpenDocument text, which LibreOffice then exports: the
// converter's, kept running from one document to the next (render/pdf_office.h), or, where none
// can be kept running, one started for the document with the converter's profile. The package
// and the PDF live in a private folder of the conversion's own, removed when it ends. The package
// goes straight into its file as it is packed.
#include <cstdio>
#include <fstream>

#include "render/office.h"
#include "render/pdf_export.h"
#include "render/pdf_office.h"

namespace samna::convert {
namespace {

constexpr std::string_view kPackageName = "document.odt";
constexpr std::string_view kPdfName = "document.pdf";  // the name LibreOffice gives its PDF

// The package's sink writes into the file open at `user`.
int writeTo(void *user, const void *data, size_t size) {
  std::FILE *file = *static_cast<std::FILE **>(user);
  return file != nullptr && std::fwrite(data, 1, size, file) == size ? 0 : 1;
}

bool readInto(const std::string &path, Sink &sink) {
  std::ifstream in(path, std::ios::binary);
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    sink.put(std::string_view(chunk, static_cast<size_t>(in.gcount())));
  }
  return in.eof();
}

class PdfRenderer : public OfficeRenderer {
 public:
  explicit PdfRenderer(Sink &sink)
      : sink_(sink), odtSink_(writeTo, &odtFile_), odtRenderer_(makeOdtPackage(odtSink_)) {}
  ~PdfRenderer() override {
    if (odtFile_ != nullptr) std::fclose(odtFile_);
  }

  void useOffice(PdfOffice &office) override { office_ = &office; }
  void begin(const DocumentMeta &meta) override {
    cancel_ = meta.cancel;
    odtRenderer_->begin(meta);
  }
  void paragraph(const Paragraph &p) override { odtRenderer_->paragraph(p); }
  void end() override {
    std::string error;
    const std::string odtPath = packDocument(error);
    if (odtPath.empty()) return;
    if (exportDocument(odtPath, error)) return;
    const bool cancelled = cancel_ != nullptr && cancel_->requested();
    fail(cancelled ? SAMNA_ERROR_CANCELLED : SAMNA_ERROR_EXTERNAL, error);
  }

 private:
  // Packs the OpenDocument text into its file in the work folder: the file's path, or empty
  // with the failure set.
  std::string packDocument(std::string &error) {
    if (!work_.ensure(error)) {
      fail(SAMNA_ERROR_EXTERNAL, error);
      return {};
    }
    std::string odtPath = work_.path() + "/" + std::string(kPackageName);
    odtFile_ = std::fopen(odtPath.c_str(), "wb");
    odtRenderer_->end();
    const bool written = odtSink_.flush() && odtFile_ != nullptr && std::fclose(odtFile_) == 0;
    odtFile_ = nullptr;
    if (odtRenderer_->failure().status != SAMNA_OK) {
      fail(odtRenderer_->failure().status, odtRenderer_->failure().message);
      return {};
    }
    if (!written) {
      fail(SAMNA_ERROR_EXTERNAL, "cannot write " + odtPath);
      return {};
    }
    return odtPath;
  }

  bool exportDocument(const std::string &odtPath, std::string &error) {
    PdfLimits limits;
    limits.cancel = cancel_;
    std::string pdf = work_.path() + "/" + std::string(kPdfName);
    const PdfOffice::Export kept =
        office_ != nullptr ? office_->exportPdf(odtPath, pdf, limits, error) : PdfOffice::Export::kUnavailable;
    if (kept == PdfOffice::Export::kFailed) return false;
    if (kept == PdfOffice::Export::kUnavailable) {
      PrivateFolder &profile = office_ != nullptr ? office_->profile() : ownProfile_;
      if (!profile.ensure(error)) return false;
      pdf = exportPdf(odtPath, work_.path(), profile.path(), error, limits);
      if (pdf.empty()) return false;
    }
    if (!readInto(pdf, sink_)) {
      error = "cannot read " + pdf;
      return false;
    }
    return true;
  }

  Sink &sink_;
  const Cancellation *cancel_ = nullptr;
  std::FILE *odtFile_ = nullptr;
  Sink odtSink_;
  std::unique_ptr<OfficeRenderer> odtRenderer_;
  PrivateFolder work_{"samna-pdf"};
  PrivateFolder ownProfile_{"samna-office-profile"};
  PdfOffice *office_ = nullptr;
};

}  // namespace

std::unique_ptr<Renderer> makePdfRenderer(Sink &sink, const RenderOptions &) {
  return std::make_unique<PdfRenderer>(sink);
}

}  // namespace samna::convert
