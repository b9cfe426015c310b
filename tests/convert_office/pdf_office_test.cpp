// SPDX-License-Identifier: BSD-2-Clause
// The converter's LibreOffice kept running for PDF, with LibreOffice as installed (skipped
// without it or without its Python binding): started once for the documents of a converter,
// under the memory limit, ended with the converter and leaving nothing behind; a document that
// fails, one past its time limit and a cancelled one cost only themselves and a restart; a
// program that cannot be kept running leaves each document to a LibreOffice of its own.
#include "render/pdf_office.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "converting.h"
#include "environment.h"
#include "office_support.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;
using convert::PdfOffice;

bool haveOffice() {
  return !convert::findOnPath("soffice").empty() && access("/usr/bin/python3", X_OK) == 0 &&
         std::system("/usr/bin/python3 -I -c 'import uno' >/dev/null 2>&1") == 0;
}

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The LibreOffice processes (soffice.bin) whose command line names `within`.
std::vector<pid_t> officesUnder(const std::string &within) {
  std::vector<pid_t> found;
  for (const fs::directory_entry &e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = readFile(e.path() / "cmdline");
    if (command.find("soffice.bin") != std::string::npos && command.find(within) != std::string::npos) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

bool goneNow(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
}

// A killed LibreOffice is not the converter's own child but its driver's: it has been sent
// SIGKILL when the converter goes on, and ends as soon as the system has taken down its memory,
// which on a loaded machine can take a moment.
bool gone(pid_t pid) {
  for (int tries = 0; tries < 200 && !goneNow(pid); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return goneNow(pid);
}

// TMPDIR pointing into a folder of the test's own, where the converter's profile and work
// folders go.
class KeptOffice : public testing::Test {
 protected:
  KeptOffice()
      : root_(makeRoot()), tmp_(root_ / "tmp"), tmpdir_("TMPDIR", (fs::create_directories(tmp_), tmp_.c_str())) {}
  ~KeptOffice() override { fs::remove_all(root_); }

  void SetUp() override {
    if (!haveOffice()) GTEST_SKIP() << "no soffice with python3-uno";
  }

  static fs::path makeRoot() {
    std::string pattern = (fs::temp_directory_path() / "samna-kept-office-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
  }

  fs::path package(const std::string &name, const std::u32string &words) const {
    fs::path path = root_ / name;
    std::ofstream(path, std::ios::binary) << renderPackage(Office::kOdt, {paragraph({text(words)})});
    return path;
  }

  fs::path root_, tmp_;
  EnvironmentValue tmpdir_;
};

TEST_F(KeptOffice, StartedOnceForAConvertersDocumentsAndEndedWithIt) {
  ConverterPtr converter = makeConverter();
  writer::Records body;
  body.text("Dear reader,\x11");
  const TempFile file(documentOf(body), "letter.sam");

  const Converted first = convertFile(converter.get(), file.path(), SAMNA_FORMAT_PDF);
  ASSERT_EQ(first.status, SAMNA_OK) << first.message;
  EXPECT_EQ(first.output.substr(0, 5), "%PDF-");
  const std::vector<pid_t> running = officesUnder(tmp_.string());
  ASSERT_EQ(running.size(), 1u);
  // Under the memory limit, which its children inherit.
  EXPECT_NE(readFile("/proc/" + std::to_string(running[0]) + "/limits").find(std::to_string(convert::kPdfMemoryLimit)),
            std::string::npos);

  const Converted second = convertFile(converter.get(), file.path(), SAMNA_FORMAT_PDF);
  ASSERT_EQ(second.status, SAMNA_OK) << second.message;
  EXPECT_EQ(officesUnder(tmp_.string()), running);

  converter.reset();
  EXPECT_TRUE(gone(running[0]));
  // Nothing but the document's own folder is left: no profile, no temporary file of LibreOffice's.
  for (const fs::directory_entry &e : fs::directory_iterator(tmp_)) {
    if (e.path() != fs::path(file.path()).parent_path()) ADD_FAILURE() << "left behind: " << e.path();
  }
}

TEST_F(KeptOffice, AFailedAnOverlongAndACancelledExportEachCostOnlyThemselves) {
  convert::PrivateFolder profile("samna-office");
  PdfOffice office(profile);
  const std::string good = package("good.odt", U"Dear reader,").string();
  const std::string pdf = (root_ / "out.pdf").string();
  std::string error;
  convert::PdfLimits limits;

  EXPECT_EQ(office.exportPdf((root_ / "missing.odt").string(), pdf, limits, error), PdfOffice::Export::kFailed);
  EXPECT_EQ(error.rfind("LibreOffice made no PDF: ", 0), 0u) << error;
  ASSERT_EQ(office.exportPdf(good, pdf, limits, error), PdfOffice::Export::kDone) << error;
  const std::vector<pid_t> running = officesUnder(tmp_.string());
  ASSERT_EQ(running.size(), 1u);

  convert::PdfLimits instant;
  instant.time = std::chrono::milliseconds(1);
  EXPECT_EQ(office.exportPdf(good, pdf, instant, error), PdfOffice::Export::kFailed);
  EXPECT_EQ(error, "LibreOffice did not finish within 0 s and was stopped");
  EXPECT_TRUE(gone(running[0]));
  ASSERT_EQ(office.exportPdf(good, pdf, limits, error), PdfOffice::Export::kDone) << error;

  // Cancelled once the document is on its way: LibreOffice is stopped, not waited for.
  const std::vector<pid_t> restarted = officesUnder(tmp_.string());
  ASSERT_EQ(restarted.size(), 1u);
  convert::Cancellation cancel;
  cancel.request();
  convert::PdfLimits cancellable;
  cancellable.cancel = &cancel;
  EXPECT_EQ(office.exportPdf(good, pdf, cancellable, error), PdfOffice::Export::kFailed);
  EXPECT_EQ(error, "cancelled; LibreOffice was stopped");
  EXPECT_TRUE(gone(restarted[0]));
  ASSERT_EQ(office.exportPdf(good, pdf, limits, error), PdfOffice::Export::kDone) << error;
  EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
}

// A converter killed while its LibreOffice runs leaves none behind, nor its profile: the office
// notices it is gone and ends itself, in the middle of an export too.
TEST_F(KeptOffice, EndsWhenTheConverterIsKilled) {
  const std::string good = package("good.odt", U"Dear reader,").string();
  const std::string pdf = (root_ / "out.pdf").string();
  for (const bool duringExport : {false, true}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      convert::PrivateFolder profile("samna-office");
      PdfOffice office(profile);
      std::string error;
      if (office.exportPdf(good, pdf, {}, error) != PdfOffice::Export::kDone) _exit(1);
      // Killed with the office idle, or while it exports the next document.
      if (duringExport) {
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          kill(getpid(), SIGKILL);
        }).detach();
        office.exportPdf(good, pdf, {}, error);
      }
      kill(getpid(), SIGKILL);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the converter's process ended by itself: " << status;
    for (int tries = 0; tries < 200 && !officesUnder(tmp_.string()).empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(officesUnder(tmp_.string()).empty()) << (duringExport ? "killed during an export" : "killed idle");
    // Nor its profile: the folder the converter would have removed goes with the office.
    for (int tries = 0; tries < 200 && !fs::is_empty(tmp_); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const fs::directory_entry &e : fs::directory_iterator(tmp_)) ADD_FAILURE() << "left behind: " << e.path();
  }
}

// A program that ends at once, as a stand-in for soffice does, is no LibreOffice to keep: every
// document goes to one of its own (pdf_test.cpp checks what that one does).
TEST_F(KeptOffice, AProgramThatEndsAtOnceIsNotKeptAndNotTriedAgain) {
  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "soffice") << "#!/bin/sh\necho started >> " << (root_ / "starts").string() << "\nexit 0\n";
  fs::permissions(bin / "soffice", fs::perms::owner_all);
  const EnvironmentValue path("PATH", bin.c_str());
  convert::PrivateFolder profile("samna-office");
  PdfOffice office(profile);
  const std::string good = package("good.odt", U"Dear reader,").string();
  std::string error;
  EXPECT_EQ(office.exportPdf(good, (root_ / "out.pdf").string(), {}, error), PdfOffice::Export::kUnavailable);
  EXPECT_EQ(office.exportPdf(good, (root_ / "out.pdf").string(), {}, error), PdfOffice::Export::kUnavailable);
  EXPECT_EQ(readFile(root_ / "starts"), "started\n");
}

}  // namespace
}  // namespace samna::test
