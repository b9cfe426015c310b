// SPDX-License-Identifier: BSD-2-Clause
#include "converting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace samna::test {

// Packs records into a document file, runs it through the converter's C interface and gathers what
// the result reports into a Converted that outlives it. documentOf frames the body's records and
// packs them. convertBytes writes such bytes to a TempFile, makes a converter and hands both to
// convertFile, so the file and the converter last until the conversion has returned.
TempFile::TempFile(const Bytes &bytes, const std::string &name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "samna-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so folder_ can be set only after it.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  folder_ = pattern;
  path_ = folder_ + "/" + name;
  std::ofstream out(path_, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The error_code overload reports a failed removal without throwing a filesystem error, which must
// not leave a destructor.
TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

Bytes documentOf(const writer::Records &body, const writer::PackOptions &options) {
  writer::Records all;
  all.bodyStart();
  all.raw(body.bytes());
  all.end();
  return writer::pack(all.bytes(), options).file;
}

ConverterPtr makeConverter(const char *charset) {
  return ConverterPtr(samna_converter_new(SAMNA_FILTER_PATH, charset));
}

namespace {

int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

}  // namespace

Converted convertFile(samna_converter *converter, const std::string &path, int format, samna_convert_options options) {
  Converted c;
  samna_input input{path.c_str(), -1, nullptr};
  samna_result *r = samna_convert(converter, &input, format, &options, append, &c.output);
  c.status = samna_result_status(r);
  c.message = samna_result_message(r);
  c.paragraphs = samna_result_paragraphs(r);
  c.characters = samna_result_characters(r);
  c.confidence = samna_result_confidence(r);
  for (size_t i = 0; i < samna_result_warning_count(r); ++i) {
    c.warnings.push_back(std::string(samna_result_warning_kind(r, i)) + ": " + samna_result_warning_message(r, i));
  }
  // Freed last: the warnings are read from the result up to here, and c holds strings of its own.
  samna_result_free(r);
  return c;
}

Converted convertBytes(const Bytes &file, int format, samna_convert_options options, const char *charset) {
  TempFile temp(file);
  ConverterPtr converter = makeConverter(charset);
  // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
  // conversion still runs.
  EXPECT_EQ(samna_converter_status(converter.get()), SAMNA_OK) << samna_converter_error(converter.get());
  return convertFile(converter.get(), temp.path(), format, options);
}

}  // namespace samna::test
