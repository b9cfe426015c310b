// PDF/A-2b: the document rendered as OpenDocument text, which LibreOffice then exports. The
// package and the PDF live in a private folder of the conversion's own, removed when it ends;
// LibreOffice's user profile is the converter's, kept from one document to the next.
#include <fstream>

#include "render/office.h"
#include "render/pdf_export.h"

namespace samna::convert {
namespace {

constexpr std::string_view kPackageName = "document.odt";

int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

bool writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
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
  explicit PdfRenderer(Sink &sink) : sink_(sink), odtSink_(appendTo, &odt_), odtRenderer_(makeOdtPackage(odtSink_)) {}

  void useProfile(PrivateFolder &profile) override { profile_ = &profile; }
  void begin(const DocumentMeta &meta) override { odtRenderer_->begin(meta); }
  void paragraph(const Paragraph &p) override { odtRenderer_->paragraph(p); }
  void end() override {
    odtRenderer_->end();
    odtSink_.flush();
    if (odtRenderer_->failure().status != SAMNA_OK) {
      fail(odtRenderer_->failure().status, odtRenderer_->failure().message);
      return;
    }
    std::string error;
    if (!exportDocument(error)) fail(SAMNA_ERROR_EXTERNAL, error);
  }

 private:
  bool exportDocument(std::string &error) {
    PrivateFolder &profile = profile_ != nullptr ? *profile_ : ownProfile_;
    if (!work_.ensure(error) || !profile.ensure(error)) return false;
    const std::string odtPath = work_.path() + "/" + std::string(kPackageName);
    if (!writeFile(odtPath, odt_)) {
      error = "cannot write " + odtPath;
      return false;
    }
    odt_.clear();
    odt_.shrink_to_fit();
    const std::string pdf = exportPdf(odtPath, work_.path(), profile.path(), error);
    if (pdf.empty()) return false;
    if (!readInto(pdf, sink_)) {
      error = "cannot read " + pdf;
      return false;
    }
    return true;
  }

  Sink &sink_;
  std::string odt_;
  Sink odtSink_;
  std::unique_ptr<OfficeRenderer> odtRenderer_;
  PrivateFolder work_{"samna-pdf"};
  PrivateFolder ownProfile_{"samna-office-profile"};
  PrivateFolder *profile_ = nullptr;
};

}  // namespace

std::unique_ptr<Renderer> makePdfRenderer(Sink &sink, const RenderOptions &) {
  return std::make_unique<PdfRenderer>(sink);
}

}  // namespace samna::convert
