// WordprocessingML: the paragraphs gathered into word/document.xml as they come, the package
// packed when the document ends, its parts in a fixed order.
#include "render/docx.h"
#include "render/office.h"
#include "render/zip_package.h"

namespace samna::convert {
namespace {

class DocxRenderer : public OfficeRenderer {
 public:
  explicit DocxRenderer(Sink &sink) : sink_(sink) {}

  void begin(const DocumentMeta &meta) override { title_ = meta.title; }
  void paragraph(const Paragraph &p) override { body_.paragraph(p); }
  void end() override {
    body_.finish();
    const int64_t time = conversionTime();
    const std::string core = docxCore({title_, time});
    const std::string app = docxApp();
    constexpr auto kDeflated = ZipPackage::Method::kDeflated;
    ZipPackage zip;
    zip.add("[Content_Types].xml", {kDocxContentTypes}, kDeflated);
    zip.add("_rels/.rels", {kDocxPackageRelationships}, kDeflated);
    zip.add("word/document.xml", {kDocxDocumentHead, body_.xml(), docxDocumentTail()}, kDeflated);
    zip.add("word/_rels/document.xml.rels", {kDocxDocumentRelationships}, kDeflated);
    zip.add("word/styles.xml", {docxStyles()}, kDeflated);
    zip.add("docProps/core.xml", {core}, kDeflated);
    zip.add("docProps/app.xml", {app}, kDeflated);
    std::string error;
    if (!zip.write(dosDateTime(time), sink_, error)) fail(SAMNA_ERROR_MEMORY, error);
  }

 private:
  Sink &sink_;
  std::string title_;
  DocxBody body_;
};

}  // namespace

std::unique_ptr<Renderer> makeDocxRenderer(Sink &sink, const RenderOptions &) {
  return std::make_unique<DocxRenderer>(sink);
}

}  // namespace samna::convert
