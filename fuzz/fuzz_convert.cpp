// SPDX-License-Identifier: BSD-2-Clause
// The converter core on hostile documents: every renderer, info in both forms, and the core's
// own walk of the block chain compared byte for byte with the filter's sam_getbyte.
//
// Input: the document file. Checked: every conversion and description succeeds; no output of
// any format holds a C0 or C1 control character other than the line ends and tabs the format
// uses, nor does any XML part of the ODT and DOCX packages (opened with libzip from memory);
// text formats and those parts are valid UTF-8; info --json is one valid JSON object; the walk
// and the filter give the same logical stream.
#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "info/block_walk.h"
#include "samna/convert.h"
#include "samna/samna.h"
#include "samna_host/memory_block.h"

namespace {

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

samna_converter *converter() {
  static samna_converter *c = [] {
    samna_converter *made = samna_converter_new(nullptr, nullptr);
    if (samna_converter_status(made) != SAMNA_OK) {
      std::fprintf(stderr, "fuzz_convert: %s\n", samna_converter_error(made));
      std::abort();
    }
    return made;
  }();
  return c;
}

int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// The next UTF-8 sequence's scalar value at `i`, advancing it; -1 for an invalid sequence.
int32_t decode(const std::string &s, size_t &i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return -1;
  int32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<uint8_t>(s[i++]);
    if ((next & 0xC0) != 0x80) return -1;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

void checkNoControls(const std::string &out) {
  for (size_t i = 0; i < out.size();) {
    const int32_t c = decode(out, i);
    FUZZ_CHECK(c >= 0);
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    FUZZ_CHECK(!control || c == '\n' || c == '\t' || c == '\r');
  }
}

bool isXmlPart(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

// Every XML part of a zip package, read from memory; the package must open and every part read.
void checkPackageParts(const std::string &package) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
  FUZZ_CHECK(source != nullptr);
  zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  FUZZ_CHECK(archive != nullptr);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    FUZZ_CHECK(zip_stat_index(archive, index, 0, &stat) == 0);
    if (!isXmlPart(stat.name)) continue;
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    FUZZ_CHECK(file != nullptr);
    std::string part(static_cast<size_t>(stat.size), '\0');
    FUZZ_CHECK(zip_fread(file, part.data(), part.size()) == static_cast<zip_int64_t>(part.size()));
    zip_fclose(file);
    checkNoControls(part);
  }
  zip_discard(archive);
}

// Every format the core writes itself; PDF is LibreOffice's work, not the core's.
void convertEveryFormat(int fd) {
  for (int format = 0; format < SAMNA_FORMAT_COUNT; ++format) {
    if (format == SAMNA_FORMAT_PDF) continue;
    std::string out;
    samna_input input{nullptr, fd, "fuzz.sam"};
    samna_result *result = samna_convert(converter(), &input, format, nullptr, append, &out);
    FUZZ_CHECK(samna_result_status(result) == SAMNA_OK);
    samna_result_free(result);
    if (samna_format_binary(format) == 0) checkNoControls(out);
    else checkPackageParts(out);
  }
}

void describe(int fd) {
  for (int json = 0; json <= 1; ++json) {
    std::string out;
    samna_input input{nullptr, fd, "fuzz.sam"};
    samna_result *result = samna_info(converter(), &input, json, append, &out);
    FUZZ_CHECK(samna_result_status(result) == SAMNA_OK);
    samna_result_free(result);
    checkNoControls(out);
    if (json != 0) {
      FUZZ_CHECK(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1);
      FUZZ_CHECK(nlohmann::json::accept(out));
    }
  }
}

// The core's walk against the filter's own reader of the logical stream, until both end.
void compareWalk(const uint8_t *data, size_t size) {
  samna::host::MemoryFile walked(std::vector<uint8_t>(data, data + size));
  samna::host::MemoryFile read(std::vector<uint8_t>(data, data + size));
  samna::convert::info::BlockWalk walk(walked.file(), size);
  SamProc *context = VwAllocProc();
  CharFile *charFile = nullptr;
  VwLocalUp(read.file(), &charFile, context);
  FUZZ_CHECK(charFile != nullptr);
  FileInfo info{};
  VwStreamOpen(charFile, 0, 0, &info, context);
  for (;;) {
    const int32_t expected = sam_getbyte(charFile, context);
    const int32_t got = walk.next();
    FUZZ_CHECK(got == expected || walk.limited());
    if (expected < 0 || walk.limited()) break;
  }
  BlockFile *back = nullptr;
  VwLocalDown(charFile, &back, context);
  VwFreeProc(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const int fd = memfd_create("fuzz.sam", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
  convertEveryFormat(fd);
  describe(fd);
  close(fd);
  compareWalk(data, size);
  return 0;
}
