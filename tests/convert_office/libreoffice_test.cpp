// SPDX-License-Identifier: BSD-2-Clause
// Our packages as LibreOffice reads them. The office grid: a character is one column, so a line
// of 75 columns (the 7.5-inch line) stays one line in the PDF of our ODT and of our DOCX, and a
// line of 76 wraps. Salvage gaps: the bookmarks that mark them survive LibreOffice's own export.
// Skipped where LibreOffice or pdftotext is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "loading/child_process.h"
#include "office_support.h"
#include "render/pdf_export.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Words of four letters and a space, cut to `columns`, ending in a letter.
std::u32string line(size_t columns) {
  std::u32string s;
  while (s.size() < columns) s += U"word ";
  s.resize(columns - 1);
  return s + U"Z";
}

std::string ascii(const std::u32string &s) {
  std::string out;
  for (char32_t c : s) out += static_cast<char>(c);
  return out;
}

// The non-empty lines of the PDF's text.
std::vector<std::string> pdfLines(const fs::path &pdf) {
  const fs::path text = pdf.string() + ".txt";
  const auto outcome = convert::runProgram({convert::findOnPath("pdftotext"), "-layout", pdf.string(), text.string()},
                                           text.string() + ".log", std::chrono::seconds(60));
  EXPECT_EQ(outcome.kind, convert::ProgramOutcome::Kind::kExited);
  std::vector<std::string> lines;
  std::istringstream in(readFile(text));
  for (std::string l; std::getline(in, l);) {
    if (l.find_first_not_of(" \f") != std::string::npos) lines.push_back(l);
  }
  return lines;
}

class WithLibreOffice : public testing::Test {
 protected:
  void SetUp() override {
    if (convert::findOnPath("soffice").empty() || convert::findOnPath("pdftotext").empty()) {
      GTEST_SKIP() << "needs soffice and pdftotext on PATH";
    }
    std::string pattern = (fs::temp_directory_path() / "samna-libreoffice-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // The PDF LibreOffice makes of the package, the way the PDF format does.
  fs::path toPdf(const std::string &package, const std::string &name) {
    std::ofstream(root_ / name, std::ios::binary) << package;
    std::string error;
    const std::string pdf =
        convert::exportPdf((root_ / name).string(), root_.string(), (root_ / "profile").string(), error);
    EXPECT_FALSE(pdf.empty()) << error;
    return pdf;
  }

  // LibreOffice's own OpenDocument text of the package, as its content.xml.
  std::string reexported(const std::string &package, const std::string &name) {
    std::ofstream(root_ / name, std::ios::binary) << package;
    const fs::path out = root_ / "out";
    const auto outcome = convert::runProgram({convert::findOnPath("soffice"), "--headless", "--norestore",
                                              "-env:UserInstallation=file://" + (root_ / "profile").string(),
                                              "--convert-to", "odt", "--outdir", out.string(), (root_ / name).string()},
                                             (root_ / "soffice.log").string(), std::chrono::seconds(120));
    EXPECT_EQ(outcome.kind, convert::ProgramOutcome::Kind::kExited);
    return partOf(readFile(out / (fs::path(name).stem().string() + ".odt")), "content.xml");
  }

  fs::path root_;
};

TEST_F(WithLibreOffice, GapBookmarksSurviveLibreOfficesOwnExport) {
  const std::vector<Paragraph> paragraphs = {
      paragraph({text(U"before"), gap(), text(U"after")}),
      paragraph({text(U"x"), gap(SAMNA_ATTR_BOLD), text(U"y", SAMNA_ATTR_BOLD)})};
  const std::string fromOdt = reexported(renderPackage(Office::kOdt, paragraphs), "gaps-odt.odt");
  EXPECT_NE(fromOdt.find("text:name=\"samna-gap-1\""), std::string::npos) << fromOdt;
  EXPECT_NE(fromOdt.find("text:name=\"samna-gap-2\""), std::string::npos) << fromOdt;
  const std::string fromDocx = reexported(renderPackage(Office::kDocx, paragraphs), "gaps-docx.docx");
  EXPECT_NE(fromDocx.find("text:name=\"samna_gap_1\""), std::string::npos) << fromDocx;
  EXPECT_NE(fromDocx.find("text:name=\"samna_gap_2\""), std::string::npos) << fromDocx;
  // The marks hold no text: the words are as they were.
  EXPECT_NE(fromOdt.find("before"), std::string::npos);
  EXPECT_NE(fromDocx.find("after"), std::string::npos);
}

TEST_F(WithLibreOffice, SeventyFiveColumnsStayOneLineAndSeventySixWrap) {
  const std::vector<Paragraph> paragraphs = {paragraph({text(line(75))}), paragraph({text(line(76))})};
  const std::string words75 = ascii(line(75));
  for (const auto &[format, name] :
       {std::pair{Office::kOdt, "grid-odt.odt"}, std::pair{Office::kDocx, "grid-docx.docx"}}) {
    const std::vector<std::string> lines = pdfLines(toPdf(renderPackage(format, paragraphs), name));
    ASSERT_EQ(lines.size(), 3u) << name;
    EXPECT_EQ(lines[0], words75) << name;
    EXPECT_EQ(lines[1].size() + lines[2].size(), 75u) << name;  // the space at the wrap is dropped
  }
}

}  // namespace
}  // namespace samna::test
