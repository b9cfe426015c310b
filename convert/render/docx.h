// SPDX-License-Identifier: BSD-2-Clause
// The WordprocessingML package: the body of word/document.xml and the parts around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/paragraph.h"
#include "render/counter.h"
#include "render/xml_spool.h"

namespace samna::convert {

// The paragraphs of w:body, one w:p each; a paragraph cut at the length cap goes on in the same
// w:p. The XML goes to a spool as it is written: its memory stays bounded.
class DocxBody {
 public:
  explicit DocxBody(uint64_t counterHeadroom = 0) : gaps_(counterStart(uint64_t{0}, counterHeadroom)) {}
  void paragraph(const Paragraph &p);
  // Closes a paragraph that a cut left open.
  void finish();
  XmlSpool &spool() { return spool_; }

 private:
  void properties(const Layout &layout);
  void run(const Paragraph &p, const Run &r);
  void pageNumber(const Paragraph &p, const Run &r);
  void openRun(Attrs attrs);
  void closeRun();
  void characters(const Paragraph &p, const Run &r);
  void gap();

  XmlSpool spool_;
  std::string &xml_ = spool_.text();
  bool open_ = false;
  bool inRun_ = false;
  Attrs runAttrs_ = 0;
  Layout lastLayout_;
  std::string lastProperties_;  // the w:pPr of lastLayout_
  uint64_t gaps_;               // salvage gaps marked so far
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
