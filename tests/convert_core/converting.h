// SPDX-License-Identifier: BSD-2-Clause
// Documents written with the project's writer, converted through the core's C interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "samna/convert.h"
#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::test {

using writer::Bytes;

// A file in a private temporary folder, removed with it.
class TempFile {
 public:
  explicit TempFile(const Bytes &bytes, const std::string &name = "document.sam");
  ~TempFile();
  const std::string &path() const { return path_; }

 private:
  std::string folder_, path_;
};

// The file of a document: a body start, `body`'s records, an end record, packed with `options`.
Bytes documentOf(const writer::Records &body, const writer::PackOptions &options = {});

struct Converted {
  int status = SAMNA_OK;
  std::string output;
  std::string message;
  uint64_t paragraphs = 0, characters = 0;
  std::vector<std::string> warnings;  // "kind: message"
  std::string confidence;
};

struct ConverterDeleter {
  void operator()(samna_converter *c) const { samna_converter_free(c); }
};
using ConverterPtr = std::unique_ptr<samna_converter, ConverterDeleter>;

// A converter over the built filter.
ConverterPtr makeConverter(const char *charset = nullptr);

Converted convertFile(samna_converter *converter, const std::string &path, int format,
                      samna_convert_options options = {});
Converted convertBytes(const Bytes &file, int format, samna_convert_options options = {},
                       const char *charset = nullptr);

}  // namespace samna::test
