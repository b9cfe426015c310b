// OpenDocument text: the paragraphs gathered into content.xml as they come, the package packed
// when the document ends: the mimetype first and stored, then the parts the manifest lists.
#include <array>

#include "render/odt.h"
#include "render/office.h"
#include "render/zip_package.h"

namespace samna::convert {
namespace {

constexpr std::string_view kTextXml = "text/xml";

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
    const std::array<OdtPart, 4> parts = {{{"content.xml", kTextXml.data()},
                                           {"styles.xml", kTextXml.data()},
                                           {"meta.xml", kTextXml.data()},
                                           {"settings.xml", kTextXml.data()}}};
    const std::array<std::vector<std::string_view>, 4> contents = {
        {{head, body_.xml(), kOdtContentTail}, {odtStyles()}, {meta}, {kOdtSettings}}};
    const std::string manifest = odtManifest({parts.begin(), parts.end()});

    ZipPackage zip;
    zip.add("mimetype", {kOdtMimetype}, ZipPackage::Method::kStored);
    for (size_t i = 0; i < parts.size(); ++i) zip.add(parts[i].path, contents[i], ZipPackage::Method::kDeflated);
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

std::unique_ptr<Renderer> makeOdtRenderer(Sink &sink, const samna_convert_options &) { return makeOdtPackage(sink); }

}  // namespace samna::convert
