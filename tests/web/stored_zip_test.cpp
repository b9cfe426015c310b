// SPDX-License-Identifier: BSD-2-Clause
// The web build's stored zip writer: its bytes for a small archive exactly, and archives of
// memory and temporary-file pieces that libzip opens and reads back entry for entry, with their
// CRCs checked; a cancel stops it.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/sink.h"
#include "render/temp_file.h"
#include "render/zip_stored.h"

namespace samna::test {
namespace {

using convert::StoredEntry;
using convert::StoredZipFailure;

// Sink callback: user is the std::string that archiveOf hands to the sink, and each chunk is added
// at its end.
int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// Checks the writer's result against expected itself, so a caller that wants a failure only names
// it. The flush comes before the return so that bytes the sink still holds are part of the result.
std::string archiveOf(const std::vector<StoredEntry> &entries, convert::DosDateTime stamp = {0x6C21, 0x5A86},
                      const convert::Cancellation *cancel = nullptr,
                      StoredZipFailure expected = StoredZipFailure::kNone) {
  std::string bytes, error;
  convert::Sink sink(append, &bytes);
  EXPECT_EQ(convert::writeStoredZip(entries, stamp, sink, cancel, error), expected) << error;
  sink.flush();
  return bytes;
}

// The braces build the string from a list of two characters, so a zero byte counts: le16(0x0800)
// is 00 08, two bytes long.
std::string le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Low half first: 0x04034b50 becomes 50 4B 03 04, the "PK" that opens a local header.
std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }

TEST(StoredZip, Crc32CheckValue) {
  EXPECT_EQ(convert::zipCrc32(0, "123456789", 9), 0xCBF43926u);
  // The CRC of the first part goes in as the start value for the second. An entry made of several
  // pieces relies on this to get the CRC of its joined bytes.
  EXPECT_EQ(convert::zipCrc32(convert::zipCrc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
  EXPECT_EQ(convert::zipCrc32(0, "", 0), 0u);
}

TEST(StoredZip, BytesOfOneEntry) {
  const std::string bytes = archiveOf({{"a", {{std::string_view("hi")}}}});
  // The 26 bytes that the local and central headers share: version needed, flags (0x0800 marks a
  // UTF-8 name), method 0 for stored, time, date, CRC, both sizes, name length and extra length.
  // The two sizes are equal because nothing is compressed.
  const std::string common = le16(10) + le16(0x0800) + le16(0) + le16(0x6C21) + le16(0x5A86) + le32(0xd8932aac) +
                             le32(2) + le32(2) + le16(1) + le16(0);
  const std::string local = le32(0x04034b50) + common + "a" + "hi";
  // The central header puts the version made by before the shared fields. After them come comment
  // length, disk, internal and external attributes, and the local header's offset, 0 for the first
  // entry.
  const std::string central =
      le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0) + le32(0) + le32(0) + "a";
  // The directory starts where the local part ends, so its offset is local.size(): 4 + 26 + 1 + 2
  // = 33.
  const std::string end = le32(0x06054b50) + le16(0) + le16(0) + le16(1) + le16(1) +
                          le32(static_cast<uint32_t>(central.size())) + le32(static_cast<uint32_t>(local.size())) +
                          le16(0);
  EXPECT_EQ(bytes, local + central + end);
}

TEST(StoredZip, EmptyArchiveIsItsEndRecord) { EXPECT_EQ(archiveOf({}), le32(0x06054b50) + std::string(18, '\0')); }

struct ReadBack {
  std::string name;
  std::string bytes;
  uint16_t method;
};

// The 0 passed with the buffer leaves its ownership with the caller, so archive must stay alive
// until zip_close. ZIP_CHECKCONS makes libzip compare the local headers with the central directory
// on opening.
std::vector<ReadBack> readWithLibzip(const std::string &archive) {
  std::vector<ReadBack> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t *zip = source != nullptr ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
  EXPECT_NE(zip, nullptr) << zip_error_strerror(&error);
  // A failed open leaves the source with the caller, which must free it; after a successful open
  // zip_close releases it.
  if (zip == nullptr) {
    zip_source_free(source);
    zip_error_fini(&error);
    return entries;
  }
  for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    std::string bytes(st.size, '\0');
    EXPECT_EQ(zip_fread(file, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    char more;
    // Reading past the end makes libzip check the CRC.
    EXPECT_EQ(zip_fread(file, &more, 1), 0) << st.name << ": " << zip_strerror(zip);
    zip_fclose(file);
    // st.name points into memory of the open archive, so it is copied into a string before
    // zip_close.
    entries.push_back({st.name, bytes, st.comp_method});
  }
  zip_close(zip);
  zip_error_fini(&error);
  return entries;
}

TEST(StoredZip, PiecesOfMemoryAndFilesReadBackByLibzip) {
  convert::TempFile big, empty;
  ASSERT_TRUE(big.open());
  ASSERT_TRUE(empty.open());
  std::string large;
  for (int i = 0; i < 200000; ++i) large += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(big.append(large));
  // Each piece is either text or a temporary file. The entries cover text alone, a file between
  // two texts, a file with nothing in it, and no pieces at all under a non-ASCII name with a
  // folder.
  const std::vector<StoredEntry> entries = {
      {"mimetype", {{std::string_view("application/vnd.oasis.opendocument.text")}}},
      {"content.xml", {{std::string_view("<a>")}, {{}, &big}, {std::string_view("</a>")}}},
      {"empty", {{{}, &empty}}},
      {"d\xc3\xa9j\xc3\xa0/vu.txt", {}},
  };
  const std::vector<ReadBack> read = readWithLibzip(archiveOf(entries));
  // Stops the test on a wrong count, because the lines below index up to read[3].
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].name, "mimetype");
  EXPECT_EQ(read[0].bytes, "application/vnd.oasis.opendocument.text");
  EXPECT_EQ(read[1].name, "content.xml");
  EXPECT_EQ(read[1].bytes, "<a>" + large + "</a>");
  EXPECT_EQ(read[2].bytes, "");
  EXPECT_EQ(read[3].name, "d\xc3\xa9j\xc3\xa0/vu.txt");
  for (const ReadBack &r : read) EXPECT_EQ(r.method, ZIP_CM_STORE) << r.name;
}

// The request is made before writing starts, and archiveOf checks for kCancelled. The returned
// bytes are ignored, as the test makes no demand on what was written by then.
TEST(StoredZip, CancelStopsIt) {
  convert::Cancellation cancel;
  cancel.request();
  archiveOf({{"a", {{std::string_view("hi")}}}}, {}, &cancel, StoredZipFailure::kCancelled);
}

}  // namespace
}  // namespace samna::test
