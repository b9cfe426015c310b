// SPDX-License-Identifier: BSD-2-Clause
// The parts of the OpenDocument text package around content.xml: the media type, the manifest,
// the shared styles with the page, the metadata and the settings; and the flat document, which
// holds the same elements in one.
#include <string>

#include "render/odt.h"
#include "render/office_clock.h"
#include "render/office_page.h"
#include "render/xml_writer.h"

namespace samna::convert {
namespace {

// Builds the XML that surrounds the body text, either as separate package parts or as the opening
// of one flat document. Both shapes take their elements from the same helpers, so page, fonts,
// default styles and metadata agree between them. In the package each part has its own root and
// declares the namespaces its elements use; in the flat document one root declares them for all.
// Elements refer to each other by name across the helpers: the master page names the page layout,
// and the text properties name the font face.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The namespaces of the parts, each declared once here.
#define SAMNA_ODF_OFFICE "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
// The namespace macros are string literals, so the compiler joins them with their neighbours; the
// spaces between attributes must be written out where they are used.
#define SAMNA_ODF_STYLE "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
#define SAMNA_ODF_TEXT "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
#define SAMNA_ODF_FO "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
#define SAMNA_ODF_SVG "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
#define SAMNA_ODF_META "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
#define SAMNA_ODF_DC "xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
#define SAMNA_ODF_CONFIG "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""
// LibreOffice reads the name of a settings set as a qualified name: its prefix must be declared.
#define SAMNA_ODF_OOO "xmlns:ooo=\"http://openoffice.org/2004/office\""
#define SAMNA_ODF_MANIFEST "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
#define SAMNA_ODF_VERSION "office:version=\"1.3\""

// A page layout is an automatic style in ODF, so both callers put this inside
// office:automatic-styles. A twip is a twentieth of a point: the width of 12240 is 612 pt and the
// top margin of 1440 is 72 pt.
std::string page() {
  std::string out = "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"";
  appendPoints(out, kPageWidthTwips);
  out += "\" fo:page-height=\"";
  appendPoints(out, kPageHeightTwips);
  out += "\" style:print-orientation=\"portrait\" fo:margin-top=\"";
  appendPoints(out, kPageTopMarginTwips);
  out += "\" fo:margin-bottom=\"";
  appendPoints(out, kPageBottomMarginTwips);
  out += "\" fo:margin-left=\"";
  appendPoints(out, kPageSideMarginTwips);
  out += "\" fo:margin-right=\"";
  appendPoints(out, kPageSideMarginTwips);
  out += "\"/></style:page-layout>";
  return out;
}

// Styles refer to the face by style:name, while svg:font-family holds the family name, quoted
// because it contains spaces. The generic family and the pitch let a reader without the font
// choose another fixed-pitch one.
std::string fontFaces() {
  std::string out = "<office:font-face-decls><style:font-face style:name=\"";
  out += kFontName;
  out += "\" svg:font-family=\"&apos;";
  out += kFontName;
  out += "&apos;\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"/></office:font-face-decls>";
  return out;
}

// The default style gives every paragraph its font, size and tab distance. Standard adds nothing
// of its own, but must exist under that name: the paragraph styles of OdtStyles::writeStyles have
// it as their parent.
std::string commonStyles() {
  std::string out =
      "<office:styles><style:default-style style:family=\"paragraph\">"
      "<style:paragraph-properties style:tab-stop-distance=\"";
  appendPoints(out, kDefaultTabDistanceTwips);
  out += "\"/><style:text-properties style:font-name=\"";
  out += kFontName;
  out += "\" fo:font-size=\"";
  appendPoints(out, kFontTwips);
  out +=
      "\"/></style:default-style>"
      "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/></office:styles>";
  return out;
}

// The layout name must be the one page() writes, or the page size and margins are not applied.
constexpr std::string_view kMasterStyles =
    "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
    "</office:master-styles>";

// The automatic styles here hold the page layout alone; those of paragraphs and text come from
// OdtStyles.
std::string styles() {
  std::string out(kXmlDeclaration);
  out += "<office:document-styles " SAMNA_ODF_OFFICE " " SAMNA_ODF_STYLE " " SAMNA_ODF_TEXT " " SAMNA_ODF_FO
         " " SAMNA_ODF_SVG " " SAMNA_ODF_VERSION ">";
  out += fontFaces();
  out += commonStyles();
  out += "<office:automatic-styles>";
  out += page();
  out += "</office:automatic-styles>";
  out += kMasterStyles;
  out += "</office:document-styles>\n";
  return out;
}

// Tab stop positions count from the left edge of the text area, not from the paragraph's indent.
#define SAMNA_ODF_SETTINGS                                                                                      \
  "<office:settings><config:config-item-set config:name=\"ooo:configuration-settings\">"                        \
  "<config:config-item config:name=\"TabsRelativeToIndent\" config:type=\"boolean\">false</config:config-item>" \
  "</config:config-item-set></office:settings>"
// kOdtSettings is joined at compile time and needs the macro, since a string_view cannot be pasted
// between literals; fodtHead appends this view at run time.
constexpr std::string_view kSettings = SAMNA_ODF_SETTINGS;

// Creation and modification get the same moment, formatted once. The title comes from the
// document, so it goes through appendXmlText instead of being appended as it is.
std::string metaElement(const OdtMeta &meta) {
  const std::string date = isoDateTime(meta.time);
  std::string out = "<office:meta><meta:generator>samna ";
  out += samna_convert_version();
  out += "</meta:generator><dc:title>";
  appendXmlText(out, meta.title);
  out += "</dc:title><meta:creation-date>";
  out += date;
  out += "</meta:creation-date><dc:date>";
  out += date;
  out += "</dc:date></office:meta>";
  return out;
}

}  // namespace

// The manifest's entry for the package root must give this same type, so both take it from here.
const std::string_view kOdtMimetype = "application/vnd.oasis.opendocument.text";

// Built at the first call and kept until the program ends, so the returned view stays valid.
std::string_view odtStyles() {
  static const std::string part = styles();
  return part;
}

const std::string_view kOdtSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-settings " SAMNA_ODF_OFFICE " " SAMNA_ODF_CONFIG " " SAMNA_ODF_OOO " " SAMNA_ODF_VERSION
    ">" SAMNA_ODF_SETTINGS "</office:document-settings>\n";

// The svg prefix is not declared here, so the output of fontFaces() cannot go into this part.
const std::string_view kOdtContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content " SAMNA_ODF_OFFICE " " SAMNA_ODF_STYLE " " SAMNA_ODF_TEXT " " SAMNA_ODF_FO
    " " SAMNA_ODF_VERSION ">";

// Closes office:body and office:text, which kOdtContentHead does not open: they must be written in
// between, after the automatic styles.
const std::string_view kOdtContentTail = "</office:text></office:body></office:document-content>\n";

std::string odtMeta(const OdtMeta &meta) {
  std::string out(kXmlDeclaration);
  out += "<office:document-meta " SAMNA_ODF_OFFICE " " SAMNA_ODF_META " " SAMNA_ODF_DC " " SAMNA_ODF_VERSION ">";
  out += metaElement(meta);
  out += "</office:document-meta>\n";
  return out;
}

// Call this once the whole body has been rendered: the styles written are those known at the call,
// and one first used later would be missing. Unlike kOdtContentHead, this leaves office:body and
// office:text open, ready for the paragraphs.
std::string fodtHead(const OdtMeta &meta, const OdtStyles &automatic) {
  std::string out(kXmlDeclaration);
  out += "<office:document " SAMNA_ODF_OFFICE " " SAMNA_ODF_STYLE " " SAMNA_ODF_TEXT " " SAMNA_ODF_FO " " SAMNA_ODF_SVG
         " " SAMNA_ODF_META " " SAMNA_ODF_DC " " SAMNA_ODF_CONFIG " " SAMNA_ODF_OOO " " SAMNA_ODF_VERSION
         " office:mimetype=\"";
  out += kOdtMimetype;
  out += "\">";
  out += metaElement(meta);
  out += kSettings;
  out += fontFaces();
  out += commonStyles();
  out += "<office:automatic-styles>";
  out += page();
  // OdtStyles::write would open a second office:automatic-styles element; the page layout and
  // these styles must share one.
  automatic.writeStyles(out);
  out += "</office:automatic-styles>";
  out += kMasterStyles;
  out += "<office:body><office:text>";
  return out;
}

const std::string_view kFodtTail = "</office:text></office:body></office:document>\n";

// The package root comes first, then the parts in the order given. Paths and media types are
// copied unchanged, so they must already be fit for an XML attribute value.
std::string odtManifest(const std::vector<OdtPart> &parts) {
  std::string out(kXmlDeclaration);
  out += "<manifest:manifest " SAMNA_ODF_MANIFEST
         " manifest:version=\"1.3\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"";
  out += kOdtMimetype;
  out += "\"/>";
  for (const OdtPart &part : parts) {
    out += "<manifest:file-entry manifest:full-path=\"";
    out += part.path;
    out += "\" manifest:media-type=\"";
    out += part.mediaType;
    out += "\"/>";
  }
  out += "</manifest:manifest>\n";
  return out;
}

}  // namespace samna::convert
