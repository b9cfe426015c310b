// SPDX-License-Identifier: BSD-2-Clause
// The document the C host reads, written with the document writer: paragraphs in both line
// variants, lines joined within a paragraph, and one paragraph long enough to cross blocks,
// whose blocks lie out of order in the file.
#include <cstddef>
#include <string>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace {

struct AbiDocument {
  samna::writer::Bytes file;
  std::string text;

  AbiDocument() {
    samna::writer::Records records;
    records.bodyStart().text("Hello,").text("C host\x11").pairs("second paragraph\x11");
    text = "Hello, C host\nsecond paragraph\n";
    // Sixty lines of one paragraph, each joined to the next by a space.
    for (int i = 0; i < 60; ++i) {
      const std::string word = "w" + std::to_string(100 + i);
      records.text(i == 59 ? word + "\x11" : word);
      text += word + (i == 59 ? "\n" : " ");
    }
    records.pairs("last\x11").end();
    text += "last\n";
    samna::writer::PackOptions options;
    options.seed = 5;
    file = samna::writer::pack(records.bytes(), options).file;
  }
};

const AbiDocument &abiDocument() {
  static const AbiDocument document;
  return document;
}

}  // namespace

extern "C" const unsigned char *abi_document(size_t *size) {
  *size = abiDocument().file.size();
  return abiDocument().file.data();
}

extern "C" const char *abi_document_text(void) { return abiDocument().text.c_str(); }
