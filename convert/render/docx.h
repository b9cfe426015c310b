// The WordprocessingML package: the body of word/document.xml and the parts around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/paragraph.h"

namespace samna::convert {

// The paragraphs of w:body, one w:p each; a paragraph cut at the length cap goes on in the same
// w:p.
class DocxBody {
 public:
  void paragraph(const Paragraph &p);
  // Closes a paragraph that a cut left open.
  void finish();
  std::string_view xml() const { return xml_; }

 private:
  void properties(const Layout &layout);
  void run(const Paragraph &p, const Run &r);
  void pageNumber(const Paragraph &p, const Run &r);
  void openRun(Attrs attrs);
  void closeRun();

  std::string xml_;
  bool open_ = false;
  bool inRun_ = false;
  Attrs runAttrs_ = 0;
  Layout lastLayout_;
  std::string lastProperties_;  // the w:pPr of lastLayout_
};

struct DocxMeta {
  std::string title;
  int64_t time = 0;  // seconds since 1970 UTC
};

extern const std::string_view kDocxContentTypes;
extern const std::string_view kDocxPackageRelationships;
extern const std::string_view kDocxDocumentRelationships;
extern const std::string_view kDocxDocumentHead;
std::string_view docxDocumentTail();
std::string_view docxStyles();
std::string docxCore(const DocxMeta &meta);
std::string docxApp();

}  // namespace samna::convert
