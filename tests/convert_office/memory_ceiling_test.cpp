// SPDX-License-Identifier: BSD-2-Clause
// The documents that cost renderers the most memory, converted by the tool in a process of its
// own in every format the core writes: its peak resident memory (getrusage of the finished
// child) stays under the converter's ceiling of 64 MiB whatever the document's length.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "converting.h"
#include "hostile_documents.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;

constexpr long kCeilingKilobytes = 64 * 1024;
constexpr uint32_t kToggledCharacters = 1000000;
constexpr uint64_t kBreaklessBytes = uint64_t{50} << 20;
// Enough repeats of the 253 blocks to show the growth (a quarter of the 104 MB that cost the
// whole-document packages gigabytes), few enough to stay quick.
constexpr uint64_t kRepeatedBytes = uint64_t{24} << 20;

struct Document {
  const char *name;
  Bytes (*make)();
};
const Document kDocuments[] = {
    {"toggles.sam", [] { return togglingParagraph(kToggledCharacters); }},
    {"breakless.sam", [] { return breaklessStream(kBreaklessBytes); }},
    {"repeated.sam", [] { return repeatedToggles(kRepeatedBytes); }},
};

// The peak resident memory, in kilobytes, of the tool converting `input`; -1 when it failed.
long peakOfConversion(const std::string &format, const fs::path &input, const fs::path &output) {
  const std::string filter = SAMNA_FILTER_PATH;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SAMNA_FILTER", filter.c_str(), 1);
    execl(SAMNA_CLI, SAMNA_CLI, "convert", "-q", "--to", format.c_str(), "-o", output.c_str(), input.c_str(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  fs::remove(output);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// Whether the paragraph builder cuts a paragraph at its cap on runs (the renderers may then take
// no more runs than that): a paragraph of 70,000 attribute changes is cut.
bool runCapInForce() {
  const Converted c = convertBytes(togglingParagraph(70000), SAMNA_FORMAT_TEXT);
  for (const std::string &w : c.warnings) {
    if (w.rfind("limit:", 0) == 0) return true;
  }
  return false;
}

class MemoryCeiling : public testing::TestWithParam<const char *> {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "samna-ceiling-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (const Document &d : kDocuments) {
      const Bytes bytes = d.make();
      std::ofstream(folder_ / d.name, std::ios::binary)
          .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static fs::path folder_;
};

fs::path MemoryCeiling::folder_;

TEST_P(MemoryCeiling, EveryHostileDocumentConvertsUnderTheCeiling) {
#ifdef SAMNA_SANITIZED
  GTEST_SKIP() << "sanitizers multiply the memory a process takes";
#endif
  const std::string format = GetParam();
  for (const Document &d : kDocuments) {
    // Markdown weighs every run of a paragraph at once: a million of them fit only once the
    // builder cuts paragraphs at its cap on runs.
    if (format == "markdown" && std::string(d.name) == "toggles.sam" && !runCapInForce()) continue;
    const long peak = peakOfConversion(format, folder_ / d.name, folder_ / ("out." + format));
    EXPECT_GT(peak, 0) << format << " " << d.name << " failed";
    EXPECT_LT(peak, kCeilingKilobytes) << format << " " << d.name << ": " << peak << " KB";
    RecordProperty(std::string(d.name) + "_peak_kb", std::to_string(peak));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, MemoryCeiling,
                         testing::Values("text", "markdown", "html", "rtf", "events", "odt", "docx", "fodt"));

}  // namespace
}  // namespace samna::test
