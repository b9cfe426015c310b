// SPDX-License-Identifier: BSD-2-Clause
// A document written with the project's writer, converted through the core's C interface into
// each markup format: the formats are wired to their renderers and see the filter's paragraphs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "samna/convert.h"
#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::test {
namespace {

using writer::Records;

// Runs a whole conversion for each markup format: convert completes the given records into a
// document, packs it, writes it to a temporary folder and passes the path to samna_convert, which
// returns its output through this callback. The fixture makes a new folder and converter for each
// test and removes both afterwards. The tests share the body built by letter, so their expected
// strings show one document in three formats.
int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

class ThroughInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "samna-render-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and folder_
    // takes the name only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    converter_ = samna_converter_new(SAMNA_FILTER_PATH, nullptr);
    ASSERT_EQ(samna_converter_status(converter_), SAMNA_OK) << samna_converter_error(converter_);
  }
  void TearDown() override {
    samna_converter_free(converter_);
    std::filesystem::remove_all(folder_);
  }

  std::string convert(const Records &body, int format) {
    Records all;
    // Callers pass only the records between body start and end; both are added here.
    all.bodyStart();
    all.raw(body.bytes());
    all.end();
    const writer::Bytes file = writer::pack(all.bytes(), {}).file;
    const std::string path = folder_ + "/letter.sam";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the converter opens it by path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string out;
    samna_input input{path.c_str(), -1, nullptr};
    samna_result *result = samna_convert(converter_, &input, format, nullptr, append, &out);
    // Status and message are read before the result is freed. EXPECT rather than ASSERT lets the
    // function go on to free it and return the output.
    EXPECT_EQ(samna_result_status(result), SAMNA_OK) << samna_result_message(result);
    samna_result_free(result);
    return out;
  }

  // A bold word, a bold and italic one, then a tab, a page number, a no-break space and a soft
  // hyphen between letters.
  static Records letter() {
    writer::TextLine line;
    line.codes = writer::bytesOf("plain bold both\x11");
    // The lengths cover the line's 16 codes: "plain " is 6, "bold " is 5, and "both" with its
    // break is 5. 0x60 is bold and italic together.
    line.runs = {{0x00, 6}, {0x40, 5}, {0x60, 5}};
    Records body;
    body.line(line);
    // The literal is split because a hex escape takes in every hex digit after it: \x1A followed
    // by b would be read as one longer escape.
    body.text(
        "a\x1A"
        "b#c\xF9"
        "d\xC4"
        "e\x11");
    return body;
  }

  std::string folder_;
  samna_converter *converter_ = nullptr;
};

TEST_F(ThroughInterface, Markdown) {
  EXPECT_EQ(convert(letter(), SAMNA_FORMAT_MARKDOWN),
            "plain **bold *both***\n\n"
            "a\tb<span class=\"page-number\">#</span>c&nbsp;d&shy;e\n");
}

TEST_F(ThroughInterface, Html) {
  const std::string out = convert(letter(), SAMNA_FORMAT_HTML);
  EXPECT_NE(out.find("<title>letter.sam</title>"), std::string::npos) << out;
  EXPECT_NE(out.find("<body>\n"
                     "<p>plain <b>bold <i>both</i></b></p>\n"
                     "<p>a<span class=\"tab\" style=\"width:28.8pt\">\t</span>b"
                     "<span class=\"page-number\">#</span>c&nbsp;d&shy;e</p>\n"
                     "</body>\n</html>\n"),
            std::string::npos)
      << out;
}

TEST_F(ThroughInterface, Rtf) {
  const std::string out = convert(letter(), SAMNA_FORMAT_RTF);
  // rfind limited to position 0 can match only at the start, so this checks the prefix without
  // searching the whole output.
  EXPECT_EQ(out.rfind("{\\rtf1\\ansi\\ansicpg437\\deff0", 0), 0u) << out;
  EXPECT_NE(out.find("\\pard\\li0\\ri0\\fi0 plain \\b bold \\i both\\b0\\i0 \\par\n"
                     "\\pard\\li0\\ri0\\fi0 a\\tab b{\\field{\\*\\fldinst PAGE}{\\fldrslt #}}c\\~d\\-e\\par\n}\n"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace samna::test
