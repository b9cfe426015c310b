// SPDX-License-Identifier: BSD-2-Clause
// OpenDocument text: the paragraphs of content.xml spooled as they come, the package packed when
// the document ends: the mimetype first and stored, then the parts the manifest lists.
// content.xml's automatic styles come before its body, so they are kept in memory (bounded) and
// libzip reads the part from them, the spooled body and the end in turn.
#include "render/odt.h"

#include <array>

#include "render/office.h"
#include "render/zip_package.h"

namespace samna::convert {
namespace {

constexpr const char *kTextXml = "text/xml";
constexpr std::string_view kBodyStart = "<office:body><office:text>";

// A part after the mimetype: its manifest entry and its bytes.
struct Part {
  OdtPart entry;
  std::vector<PartPiece> pieces;
};

class OdtRenderer : public OfficeRenderer {
 public:
  OdtRenderer(Sink &sink, uint64_t counterHeadroom) : sink_(sink), body_(styles_, counterHeadroom) {}

  void begin(const DocumentMeta &meta) override {
    title_ = meta.title;
    cancel_ = meta.cancel;
  }
  void paragraph(const Paragraph &p) override { body_.paragraph(p); }
  void end() override {
    body_.finish();
    if (!body_.spool().finish()) return fail(SAMNA_ERROR_OUTPUT, body_.spool().error());
    if (cancelRequested()) return fail(SAMNA_ERROR_CANCELLED, "cancelled");
    std::string head(kOdtContentHead);
    styles_.write(head);
    head += kBodyStart;
    const int64_t time = conversionTime();
    const std::string meta = odtMeta({title_, time});
    const std::array<Part, 4> parts = {{
        {{"content.xml", kTextXml}, {{head}, body_.spool().piece(), {kOdtContentTail}}},
        {{"styles.xml", kTextXml}, {{odtStyles()}}},
        {{"meta.xml", kTextXml}, {{meta}}},
        {{"settings.xml", kTextXml}, {{kOdtSettings}}},
    }};
    std::vector<OdtPart> listed;
    listed.reserve(parts.size());
    for (const Part &part : parts) listed.push_back(part.entry);
    const std::string manifest = odtManifest(listed);

    ZipPackage zip;
    zip.add("mimetype", {{kOdtMimetype}}, ZipPackage::Method::kStored);
    for (const Part &part : parts) zip.add(part.entry.path, part.pieces, ZipPackage::Method::kDeflated);
    zip.add("META-INF/manifest.xml", {{manifest}}, ZipPackage::Method::kDeflated);
    std::string error;
    if (!zip.write(dosDateTime(time), sink_, cancel_, error)) {
      fail(zip.failureStatus(), error);
    }
  }

 private:
  bool cancelRequested() const { return cancel_ != nullptr && cancel_->requested(); }

  Sink &sink_;
  std::string title_;
  const Cancellation *cancel_ = nullptr;
  OdtStyles styles_;
  OdtBody body_;
};

}  // namespace

std::unique_ptr<OfficeRenderer> makeOdtPackage(Sink &sink, uint64_t counterHeadroom) {
  return std::make_unique<OdtRenderer>(sink, counterHeadroom);
}

std::unique_ptr<Renderer> makeOdtRenderer(Sink &sink, const RenderOptions &options) {
  return makeOdtPackage(sink, options.counterHeadroom);
}

}  // namespace samna::convert
