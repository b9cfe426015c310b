// SPDX-License-Identifier: BSD-2-Clause
// The parts of the WordprocessingML package around the document's body: the content types, the
// relationships, the styles with the font, the section with the page, and the properties.
#include <string>

#include "render/docx.h"
#include "render/office_clock.h"
#include "render/office_page.h"
#include "render/xml_writer.h"

namespace samna::convert {
namespace {

// Supplies the package parts that do not depend on the paragraphs. Fixed parts are string
// constants joined from these literal macros at compile time; the styles and the document's tail
// need page and font numbers, so they are built on first use and kept. The core and app properties
// are built anew on each call. The head and the tail are two halves of one XML document and only
// make sense around the body.
#define SAMNA_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define SAMNA_OOXML_W "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
#define SAMNA_OOXML_RELATIONSHIPS "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\""
// Ends in a slash because each use appends the relationship's kind: with "styles" after it the
// type ends in "relationships/styles".
#define SAMNA_OOXML_OFFICE_RELATIONSHIP "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
#define SAMNA_OOXML_MAIN_TYPE "application/vnd.openxmlformats-officedocument.wordprocessingml."

// The body's runs name no font or size, only their attributes, so the document defaults written
// here decide how all text looks.
std::string styles() {
  std::string out = SAMNA_XML_DECLARATION "<w:styles " SAMNA_OOXML_W "><w:docDefaults><w:rPrDefault><w:rPr>";
  out += "<w:rFonts w:ascii=\"";
  out += kFontName;
  out += "\" w:hAnsi=\"";
  out += kFontName;
  out += "\" w:eastAsia=\"";
  out += kFontName;
  out += "\" w:cs=\"";
  out += kFontName;
  out += "\"/><w:spacing w:val=\"";
  appendNumber(out, kCharacterSpacingTwips);
  out += "\"/><w:sz w:val=\"";
  // w:sz counts half points, so a value of 24 would mean 12 points; w:szCs repeats the size for
  // complex scripts, which do not follow w:sz.
  appendNumber(out, kFontHalfPoints);
  out += "\"/><w:szCs w:val=\"";
  appendNumber(out, kFontHalfPoints);
  // With lineRule "auto" the line value counts 240ths of a line, so 240 is single spacing. Zero
  // before and after keeps paragraphs from gaining space that the document did not ask for.
  out +=
      "\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
      "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
      "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
      "<w:name w:val=\"Normal\"/><w:qFormat/></w:style></w:styles>\n";
  return out;
}

// Closes the w:body and w:document that kDocxDocumentHead opens. The section properties must be
// the last child of w:body, which is why the page size comes after the paragraphs. Sizes are in
// twips, 1440 to the inch, so the header and footer distances of 720 are half an inch.
std::string documentTail() {
  std::string out = "<w:sectPr><w:pgSz w:w=\"";
  appendNumber(out, kPageWidthTwips);
  out += "\" w:h=\"";
  appendNumber(out, kPageHeightTwips);
  out += "\"/><w:pgMar w:top=\"";
  appendNumber(out, kPageTopMarginTwips);
  out += "\" w:right=\"";
  appendNumber(out, kPageSideMarginTwips);
  out += "\" w:bottom=\"";
  appendNumber(out, kPageBottomMarginTwips);
  out += "\" w:left=\"";
  appendNumber(out, kPageSideMarginTwips);
  out += "\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>\n";
  return out;
}

}  // namespace

// The two defaults go by file extension; a part whose type is not plain XML needs an override as
// well. Part names start with a slash here, though the names given to zip.add have none. A part
// added to the package in DocxRenderer::end needs its type here too.
const std::string_view kDocxContentTypes = SAMNA_XML_DECLARATION
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"" SAMNA_OOXML_MAIN_TYPE
    "document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"" SAMNA_OOXML_MAIN_TYPE
    "styles+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>\n";

// Targets are relative to the package's root, and a reader finds the main document through the
// officeDocument entry.
const std::string_view kDocxPackageRelationships = SAMNA_XML_DECLARATION
    "<Relationships " SAMNA_OOXML_RELATIONSHIPS
    ">"
    "<Relationship Id=\"rId1\" Type=\"" SAMNA_OOXML_OFFICE_RELATIONSHIP
    "officeDocument\" Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"" SAMNA_OOXML_OFFICE_RELATIONSHIP
    "extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>\n";

// This target is relative to the folder of word/document.xml, so "styles.xml" means
// word/styles.xml. Ids need to be unique only within one relationships part, so rId1 can appear
// here again.
const std::string_view kDocxDocumentRelationships =
    SAMNA_XML_DECLARATION "<Relationships " SAMNA_OOXML_RELATIONSHIPS
                          ">"
                          "<Relationship Id=\"rId1\" Type=\"" SAMNA_OOXML_OFFICE_RELATIONSHIP
                          "styles\" Target=\"styles.xml\"/>"
                          "</Relationships>\n";

const std::string_view kDocxDocumentHead = SAMNA_XML_DECLARATION "<w:document " SAMNA_OOXML_W "><w:body>";

std::string_view docxDocumentTail() {
  // Built once, on the first call; the static keeps the string alive, so the returned view stays
  // valid after the function returns.
  static const std::string part = documentTail();
  return part;
}

std::string_view docxStyles() {
  static const std::string part = styles();
  return part;
}

std::string docxCore(const DocxMeta &meta) {
  const std::string date = isoDateTime(meta.time);
  std::string out = SAMNA_XML_DECLARATION
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>";
  // The title is free text: a raw "&" or "<" appended like the other strings would break the XML.
  appendXmlText(out, meta.title);
  out += "</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">";
  out += date;
  out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
  out += date;
  out += "</dcterms:modified></cp:coreProperties>\n";
  return out;
}

std::string docxApp() {
  std::string out = SAMNA_XML_DECLARATION
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>samna ";
  out += samna_convert_version();
  out += "</Application></Properties>\n";
  return out;
}

}  // namespace samna::convert
