// SPDX-License-Identifier: BSD-2-Clause
// Paragraphs built by hand, rendered into the office formats in memory, and the packages read
// back entry by entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/paragraph.h"
#include "render/renderer.h"

namespace samna::test {

using convert::Attrs;
using convert::Layout;
using convert::Paragraph;
using convert::Special;

struct Piece {
  Special special = Special::kNone;
  Attrs attrs = 0;
  std::u32string text;
};

Piece text(std::u32string t, Attrs attrs = 0);
Piece tab(Attrs attrs = 0);
Piece noBreakSpace(Attrs attrs = 0);
Piece softHyphen(Attrs attrs = 0);
Piece pageNumber(Attrs attrs = 0);
// A salvage gap: a run without text.
Piece gap(Attrs attrs = 0);

Paragraph paragraph(const std::vector<Piece> &pieces, const Layout &layout = {},
                    convert::End end = convert::End::kBreak);

enum class Office { kOdt, kDocx, kFodt };

// The package (or the flat document) a renderer makes of the paragraphs, with `title` as the
// document's title.
std::string renderPackage(Office format, const std::vector<Paragraph> &paragraphs, const std::string &title = "test",
                          const convert::RenderOptions &options = {});

struct PackageEntry {
  std::string name;
  std::string data;
  bool stored = false;
  size_t centralExtraFields = 0;
};
// Every entry in the order of the central directory, read through libzip; fails the test on a
// broken archive.
std::vector<PackageEntry> readPackage(const std::string &bytes);

// The local file headers from the archive's first byte on, as they lie in the file.
struct LocalHeader {
  size_t offset = 0;
  std::string name;
  uint16_t method = 0;
  uint16_t dosTime = 0, dosDate = 0;
  uint16_t extraLength = 0;
};
std::vector<LocalHeader> localHeaders(const std::string &bytes);
// One entry's data; empty when there is none.
std::string partOf(const std::string &bytes, std::string_view name);

// The text between the first `open` and the next `close` after it.
std::string between(const std::string &s, std::string_view open, std::string_view close);

}  // namespace samna::test
