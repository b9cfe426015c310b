// SPDX-License-Identifier: BSD-2-Clause
// The OpenDocument text package: its automatic styles, its body, and the parts around them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/paragraph.h"
#include "render/counter.h"
#include "render/xml_spool.h"

namespace samna::convert {

// The automatic styles of content.xml: one paragraph style for each distinct layout and one text
// style for each distinct set of attributes, numbered in the order they are first used.
//
// Paragraph styles are capped at kMostParagraphStyles, so that a document whose every paragraph
// has a layout of its own keeps its styles (each at most about 1.5 KB with 30 tab stops) within
// a couple of megabytes. A real document uses a few dozen layouts: 60 rulers times a handful of
// indents would still fit. Past the cap, a new layout takes the nearest kept style: one with the
// same tab stops if there is any, and among those (or, without any, among all) the one whose
// left, right and first-line indents differ least in sum, the first such on a tie.
class OdtStyles {
 public:
  static constexpr size_t kMostParagraphStyles = 1024;

  // The number of the paragraph style ("P1" is 1) of a layout.
  uint32_t paragraphStyle(const Layout &layout);
  // The number of the text style ("T1" is 1) of a non-empty set of attributes.
  uint32_t textStyle(Attrs attrs);
  // The office:automatic-styles element.
  void write(std::string &out) const;
  // The styles alone, for an office:automatic-styles element that holds others too.
  void writeStyles(std::string &out) const;

 private:
  // What a kept paragraph style is matched on past the cap.
  struct Kept {
    std::vector<TabStop> tabs;  // in order of position
    int64_t left = 0, right = 0, first = 0;
  };
  static Kept keptOf(const Layout &layout);
  uint32_t nearestStyle(const Kept &wanted) const;

  static constexpr size_t kAttrSets = 32;
  static constexpr size_t kMostRemembered = 4096;  // layouts past the cap whose style is known
  std::unordered_map<std::string, uint32_t> paragraphNumbers_;
  std::vector<const std::string *> paragraphOrder_;    // keys of paragraphNumbers_
  std::vector<Kept> kept_;                             // per paragraph style
  std::unordered_map<std::string, uint32_t> nearest_;  // layouts past the cap, by properties
  Layout lastLayout_;
  uint32_t lastNumber_ = 0;
  std::array<uint32_t, kAttrSets> textNumbers_{};
  std::vector<Attrs> textOrder_;
};

// The paragraphs of office:text, one text:p each; a paragraph cut at the length cap goes on in
// the same text:p. The XML goes to a spool as it is written: its memory stays bounded.
class OdtBody {
 public:
  OdtBody(OdtStyles &styles, uint64_t counterHeadroom = 0)
      : styles_(styles), gaps_(counterStart(uint64_t{0}, counterHeadroom)) {}
  void paragraph(const Paragraph &p);
  // Closes a paragraph that a cut left open.
  void finish();
  XmlSpool &spool() { return spool_; }

 private:
  void run(const Paragraph &p, const Run &r);
  void text(const Paragraph &p, uint32_t begin, uint32_t end);
  void spaces(uint32_t count, bool plainAllowed);
  void switchAttrs(Attrs attrs);
  void gap();

  OdtStyles &styles_;
  XmlSpool spool_;
  std::string &xml_ = spool_.text();
  bool open_ = false;
  Attrs attrs_ = 0;
  // The last thing written is a character, so one space after it is kept as it stands.
  bool afterCharacter_ = false;
  uint64_t gaps_;  // salvage gaps marked so far
};

// The parts of the package besides content.xml.
struct OdtMeta {
  std::string title;
  int64_t time = 0;  // seconds since 1970 UTC
};
extern const std::string_view kOdtMimetype;
extern const std::string_view kOdtSettings;
extern const std::string_view kOdtContentHead;
extern const std::string_view kOdtContentTail;
std::string_view odtStyles();
std::string odtMeta(const OdtMeta &meta);

// A part of the package after the mimetype, as the manifest lists it.
struct OdtPart {
  const char *path;
  const char *mediaType;
};
std::string odtManifest(const std::vector<OdtPart> &parts);

// The flat document up to its body's first paragraph: the metadata, the settings, the styles,
// the automatic ones of the package's styles.xml and content.xml in one; then, after the body,
// the tail.
std::string fodtHead(const OdtMeta &meta, const OdtStyles &automatic);
extern const std::string_view kFodtTail;

}  // namespace samna::convert
