// SPDX-License-Identifier: BSD-2-Clause
// Writes each fixture document as <name>.txt, .md, .html and .rtf into the folder it is given.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "fixtures.h"

namespace {

// Pairs each fixture with each row of one format table, renders it to a string and streams that to
// disk. The fixture's name serves as file name and as document title. The exit status is 2 for a
// wrong argument count and 1 for a failed write.
struct Output {
  samna::test::Format format;
  const char *extension;
};

constexpr Output kOutputs[] = {
    {samna::test::Format::kText, "txt"},
    {samna::test::Format::kMarkdown, "md"},
    {samna::test::Format::kHtml, "html"},
    {samna::test::Format::kRtf, "rtf"},
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: convert_render_fixtures FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  for (const samna::test::Fixture &fixture : samna::test::fixtures()) {
    for (const Output &o : kOutputs) {
      const std::string path = folder + "/" + fixture.name + "." + o.extension;
      std::ofstream out(path, std::ios::binary);
      out << samna::test::render(o.format, fixture.paragraphs, {fixture.name, "CP437"});
      // A failed open also leaves the stream failed, so one test covers both; files written
      // earlier stay.
      if (!out) {
        std::cerr << path << ": cannot write\n";
        return 1;
      }
    }
  }
  return 0;
}
