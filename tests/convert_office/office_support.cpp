// SPDX-License-Identifier: BSD-2-Clause
#include "office_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "render/office.h"

namespace samna::test {
namespace {

using convert::Special;

// Turns hand-built pieces into paragraphs, renders them into a string and takes zip packages apart
// again. paragraph() joins pieces into one text with runs that index into it, and renderPackage()
// feeds such paragraphs to a renderer whose sink appends to a string through append().
// readPackage() goes by libzip and the central directory while localHeaders() walks the raw bytes,
// so a test can hold one view against the other.
int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

}  // namespace

Piece text(std::u32string t, Attrs attrs) { return {Special::kNone, attrs, std::move(t)}; }
Piece tab(Attrs attrs) { return {Special::kTab, attrs, U"\t"}; }
Piece noBreakSpace(Attrs attrs) { return {Special::kNoBreakSpace, attrs, U"\u00A0"}; }
Piece softHyphen(Attrs attrs) { return {Special::kSoftHyphen, attrs, U"\u00AD"}; }
Piece pageNumber(Attrs attrs) { return {Special::kPageNumber, attrs, U"#"}; }
Piece gap(Attrs attrs) { return {Special::kGap, attrs, U""}; }

Paragraph paragraph(const std::vector<Piece> &pieces, const Layout &layout, convert::End end) {
  Paragraph p;
  for (const Piece &piece : pieces) {
    // Runs are half-open ranges in the joined text: "ab" and then a tab give 0 to 2 and 2 to 3,
    // and a gap gets a range whose two ends are equal.
    const auto begin = static_cast<uint32_t>(p.text.size());
    p.text += piece.text;
    p.runs.push_back({piece.special, piece.attrs, begin, static_cast<uint32_t>(p.text.size())});
  }
  p.layout = layout;
  p.end = end;
  return p;
}

std::string renderPackage(Office format, const std::vector<Paragraph> &paragraphs, const std::string &title,
                          const convert::RenderOptions &options) {
  // Declared outside the inner block, so that the renderer and then the sink are destroyed before
  // the string is returned.
  std::string out;
  {
    convert::Sink sink(append, &out);
    auto renderer = format == Office::kOdt    ? convert::makeOdtRenderer(sink, options)
                    : format == Office::kDocx ? convert::makeDocxRenderer(sink, options)
                                              : convert::makeFodtRenderer(sink, options);
    renderer->begin({title, "CP437"});
    bool continued = false;
    uint64_t index = 0;
    // Taken by copy, because index and continued are set here whatever the caller left in them. A
    // paragraph counts as continued when the one before it ended with kCapped.
    for (Paragraph p : paragraphs) {
      p.index = index++;
      p.continued = continued;
      continued = p.end == convert::End::kCapped;
      renderer->paragraph(p);
    }
    renderer->end();
    EXPECT_TRUE(sink.flush());
  }
  return out;
}

std::vector<PackageEntry> readPackage(const std::string &bytes) {
  std::vector<PackageEntry> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 keeps the buffer with the caller: libzip reads `bytes` in place, so it has to outlive
  // the archive.
  zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t *archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A successful open hands the source to the archive; after a failed one it is still ours to
    // free.
    if (source != nullptr) zip_source_free(source);
    ADD_FAILURE() << "not a zip archive";
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    PackageEntry entry;
    entry.name = stat.name;
    entry.stored = stat.comp_method == ZIP_CM_STORE;
    entry.centralExtraFields = static_cast<size_t>(zip_file_extra_fields_count(archive, index, ZIP_FL_CENTRAL));
    // Sized to the uncompressed length, so that one zip_fread can fill it.
    entry.data.resize(stat.size);
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      EXPECT_EQ(zip_fread(file, entry.data.data(), stat.size), static_cast<zip_int64_t>(stat.size));
      zip_fclose(file);
    }
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalHeaderSize = 30;

// Lowest byte first, as zip stores its numbers: 50 4B 03 04 gives 0x04034b50. The caller keeps at
// + bytes inside the string, and bytes is at most 4.
uint32_t little(const std::string &b, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::vector<LocalHeader> localHeaders(const std::string &bytes) {
  std::vector<LocalHeader> headers;
  size_t at = 0;
  // The walk stops at the first position without a local header signature, which in a plain
  // archive is the start of the central directory.
  while (at + kLocalHeaderSize <= bytes.size() && little(bytes, at, 4) == kLocalSignature) {
    LocalHeader h;
    h.offset = at;
    h.method = static_cast<uint16_t>(little(bytes, at + 8, 2));
    h.dosTime = static_cast<uint16_t>(little(bytes, at + 10, 2));
    h.dosDate = static_cast<uint16_t>(little(bytes, at + 12, 2));
    const uint32_t compressed = little(bytes, at + 18, 4);
    const uint32_t nameLength = little(bytes, at + 26, 2);
    h.extraLength = static_cast<uint16_t>(little(bytes, at + 28, 2));
    h.name = bytes.substr(at + kLocalHeaderSize, nameLength);
    headers.push_back(h);
    // The next header follows the name, the extra field and the data: 8 bytes of name and 39 of
    // data put it 77 bytes on. This relies on the compressed size standing in the header itself,
    // not in a data descriptor.
    at += kLocalHeaderSize + nameLength + h.extraLength + compressed;
  }
  return headers;
}

std::string partOf(const std::string &bytes, std::string_view name) {
  for (PackageEntry &e : readPackage(bytes)) {
    if (e.name == name) return std::move(e.data);
  }
  return {};
}

// A missing marker gives a text that names it, such as "(no <dc:date>)", so a failed comparison
// shows what was absent.
std::string between(const std::string &s, std::string_view open, std::string_view close) {
  const size_t begin = s.find(open);
  if (begin == std::string::npos) return "(no " + std::string(open) + ")";
  const size_t from = begin + open.size();
  const size_t end = s.find(close, from);
  if (end == std::string::npos) return "(no " + std::string(close) + ")";
  return s.substr(from, end - from);
}

}  // namespace samna::test
