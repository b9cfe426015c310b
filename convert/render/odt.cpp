// OpenDocument text: the paragraphs gathered into content.xml as they come, the package packed
// when the document ends: the mimetype first and stored, then the parts the manifest lists.
#include <array>

#include "render/odt.h"
#include "render/office.h"
#include "render/zip_package.h"

namespace samna::convert {
namespace {

constexpr const char *kTextXml = "text/xml";

// A part after the mimetype: its manifest entry and its bytes.
struct Part {
  OdtPart entry;
  std::vector<std::string_view> pieces;
};

class OdtRenderer : public OfficeRenderer {
 public:
  explicit OdtRenderer(Sink &sink) : sink_(sink) {}

  void begin(const DocumentMeta &meta) override { title_ = meta.title; }
  void paragraph(const Paragraph &p) override { body_.paragraph(p); }
  void end() override {
    body_.finish();
    std::string head(kOdtContentHead);
    styles_.write(head);
    head += "<office:body><office:text>";
    const int64_t time = conversionTime();
    const std::string meta = odtMeta({title_, time});
    const std::array<Part, 4> parts = {{{{"content.xml", kTextXml}, {head, body_.xml(), kOdtContentTail}},
                                        {{"styles.xml", kTextXml}, {odtStyles()}},
                                        {{"meta.xml", kTextXml}, {meta}},
                                        {{"settings.xml", kTextXml}, {kOdtSettings}}}};
    std::vector<OdtPart> listed;
    for (const Part &part : parts) listed.push_back(part.entry);
    const std::string manifest = odtManifest(listed);

    ZipPackage zip;
    zip.add("mimetype", {kOdtMimetype}, ZipPackage::Method::kStored);
    for (const Part &part : parts) zip.add(part.entry.path, part.pieces, ZipPackage::Method::kDeflated);
    zip.add("META-INF/manifest.xml", {manifest}, ZipPackage::Method::kDeflated);
    std::string error;
    if (!zip.write(dosDateTime(time), sink_, error)) fail(SAMNA_ERROR_MEMORY, error);
  }

 private:
  Sink &sink_;
  std::string title_;
  OdtStyles styles_;
  OdtBody body_{styles_};
};

}  // namespace

std::unique_ptr<OfficeRenderer> makeOdtPackage(Sink &sink) { return std::make_unique<OdtRenderer>(sink); }

std::unique_ptr<Renderer> makeOdtRenderer(Sink &sink, const RenderOptions &) { return makeOdtPackage(sink); }

}  // namespace samna::convert
