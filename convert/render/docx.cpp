// SPDX-License-Identifier: BSD-2-Clause
// WordprocessingML: the paragraphs of word/document.xml spooled as they come, the package packed
// when the document ends, its parts in a fixed order.
#include "render/docx.h"

#include "render/office.h"
#include "render/zip_package.h"

namespace samna::convert {
namespace {

// Turns a stream of paragraphs into one DOCX package. begin keeps the title and cancellation
// handle, each paragraph goes straight to body_, and end closes the body, then builds the small
// parts and writes the ZIP. The sink gets nothing before zip.write, so a spool failure or a
// cancellation noticed earlier leaves it untouched.
class DocxRenderer : public OfficeRenderer {
 public:
  DocxRenderer(Sink &sink, uint64_t counterHeadroom) : sink_(sink), body_(counterHeadroom) {}

  void begin(const DocumentMeta &meta) override {
    title_ = meta.title;
    cancel_ = meta.cancel;
  }
  void paragraph(const Paragraph &p) override { body_.paragraph(p); }
  void end() override {
    body_.finish();
    if (!body_.spool().finish()) return fail(SAMNA_ERROR_OUTPUT, body_.spool().error());
    if (cancel_ != nullptr && cancel_->requested()) return fail(SAMNA_ERROR_CANCELLED, "cancelled");
    // Read once, so that the dates in docProps/core.xml and the time given to the ZIP writer come
    // from the same moment.
    const int64_t time = conversionTime();
    const std::string core = docxCore({title_, time});
    const std::string app = docxApp();
    constexpr auto kDeflated = ZipPackage::Method::kDeflated;
    ZipPackage zip;
    zip.add("[Content_Types].xml", {{kDocxContentTypes}}, kDeflated);
    zip.add("_rels/.rels", {{kDocxPackageRelationships}}, kDeflated);
    // Three pieces make one part: the head opens w:body, the spool holds the paragraphs and the
    // tail closes w:body, so the body is never joined into one string here.
    zip.add("word/document.xml", {{kDocxDocumentHead}, body_.spool().piece(), {docxDocumentTail()}}, kDeflated);
    zip.add("word/_rels/document.xml.rels", {{kDocxDocumentRelationships}}, kDeflated);
    zip.add("word/styles.xml", {{docxStyles()}}, kDeflated);
    zip.add("docProps/core.xml", {{core}}, kDeflated);
    zip.add("docProps/app.xml", {{app}}, kDeflated);
    std::string error;
    if (!zip.write(dosDateTime(time), sink_, cancel_, error)) fail(zip.failureStatus(), error);
  }

 private:
  Sink &sink_;
  std::string title_;
  const Cancellation *cancel_ = nullptr;
  DocxBody body_;
};

}  // namespace

std::unique_ptr<Renderer> makeDocxRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<DocxRenderer>(sink, options.counterHeadroom);
}

}  // namespace samna::convert
