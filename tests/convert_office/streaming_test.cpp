// SPDX-License-Identifier: BSD-2-Clause
// The office renderers hold no part in memory whole: a long body goes to an unlinked temporary
// file, which leaves nothing in the temporary folder at any moment; a temporary folder that
// cannot be written fails clearly; and a cancelled packaging gives up with nothing written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "environment.h"
#include "office_support.h"
#include "render/office.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;

// Write callback for the Sink: `user` is the address of the caller's string, so the rendered bytes
// collect there for the test to compare.
int append(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

using Make = std::unique_ptr<convert::Renderer> (*)(convert::Sink &, const convert::RenderOptions &);
struct Format {
  const char *name;
  Make make;
};
// The `make` pointers also tell the formats apart: the first test compares them to choose where
// the body's XML is.
const Format kFormats[] = {
    {"odt", convert::makeOdtRenderer}, {"docx", convert::makeDocxRenderer}, {"fodt", convert::makeFodtRenderer}};

// Far more body than the spool keeps in memory.
Paragraph longParagraph() { return paragraph({text(std::u32string(300000, U'x')), text(U"end", SAMNA_ATTR_BOLD)}); }

class Streaming : public testing::Test {
 protected:
  // `makeRoot` runs before TMPDIR is changed, so the folder itself is made in the surrounding
  // temporary folder.
  Streaming() : root_(makeRoot()), tmpdir_("TMPDIR", root_.c_str()) {}
  ~Streaming() override { fs::remove_all(root_); }

  static fs::path makeRoot() {
    std::string pattern = (fs::temp_directory_path() / "samna-streaming-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
  }

  // Renders `p` in `format`; `during` runs between the paragraph and the end.
  convert::OfficeRenderer::Failure render(const Format &format, const Paragraph &p, std::string &out,
                                          const convert::Cancellation *cancel = nullptr,
                                          const std::function<void()> &during = {}) {
    convert::Sink sink(append, &out);
    auto renderer = format.make(sink, {});
    renderer->begin({"t", "CP437", cancel});
    renderer->paragraph(p);
    if (during) during();
    renderer->end();
    // Flushed before returning, so that `out` is complete when a test looks at it.
    sink.flush();
    // The failure is read only after `end`, and returned by value because the renderer is
    // destroyed here. The cast throws std::bad_cast for a renderer that is no OfficeRenderer.
    return dynamic_cast<convert::OfficeRenderer &>(*renderer).failure();
  }

  // Must stay declared before `tmpdir_`, whose initializer uses this path.
  fs::path root_;
  EnvironmentValue tmpdir_;
};

TEST_F(Streaming, ALongBodyLeavesNothingInTheTemporaryFolder) {
  for (const Format &format : kFormats) {
    std::string out;
    // Checked while the renderer is still open, with the body already handed over: a temporary
    // file that kept its name would show up here.
    const auto failure = render(format, longParagraph(), out, nullptr, [&] { EXPECT_TRUE(fs::is_empty(root_)); });
    EXPECT_EQ(failure.status, SAMNA_OK) << format.name << ": " << failure.message;
    EXPECT_TRUE(fs::is_empty(root_)) << format.name;
    // The fodt output is plain XML and is searched as it is; the other two are packages whose body
    // part has to be taken out first.
    const std::string xml = format.make == convert::makeDocxRenderer  ? partOf(out, "word/document.xml")
                            : format.make == convert::makeOdtRenderer ? partOf(out, "content.xml")
                                                                      : out;
    // One unbroken run of 300000, so a piece lost between memory and file would fail the match.
    EXPECT_NE(xml.find(std::string(300000, 'x')), std::string::npos) << format.name;
    EXPECT_NE(xml.find("end</"), std::string::npos) << format.name;
  }
}

TEST_F(Streaming, ATemporaryFolderThatCannotBeWrittenFailsClearly) {
  // This folder is never created, hence the system's "No such file or directory" at the end of the
  // message.
  const EnvironmentValue missing("TMPDIR", (root_ / "missing").c_str());
  for (const Format &format : kFormats) {
    std::string out;
    const auto failure = render(format, longParagraph(), out);
    EXPECT_EQ(failure.status, SAMNA_ERROR_OUTPUT) << format.name;
    EXPECT_EQ(failure.message,
              "cannot make a temporary file in " + (root_ / "missing").string() + ": No such file or directory")
        << format.name;
    EXPECT_EQ(out, "") << format.name;
  }
}

TEST_F(Streaming, ACancelledPackagingGivesUpWithNothingWritten) {
  convert::Cancellation cancel;
  cancel.request();
  // One body that is short and one that outgrows memory, each in the three formats: six runs, all
  // cancelled before they begin.
  for (const Paragraph &p : {paragraph({text(U"short")}), longParagraph()}) {
    for (const Format &format : kFormats) {
      std::string out;
      const auto failure = render(format, p, out, &cancel);
      EXPECT_EQ(failure.status, SAMNA_ERROR_CANCELLED) << format.name;
      EXPECT_EQ(out, "") << format.name;
    }
  }
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
}  // namespace samna::test
