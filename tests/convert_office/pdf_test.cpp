// SPDX-License-Identifier: BSD-2-Clause
// PDF through LibreOffice, with stand-ins for soffice on PATH: the argument vector it gets, the
// converter's own profile kept across documents and removed with the converter, the private
// folder removed in every case, and each way the program can fail. The time limit, the memory
// limit and cancelling are checked on the child-process runner with short limits; LibreOffice
// itself, where it is installed, runs under the memory limit and fails clearly below it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "converting.h"
#include "environment.h"
#include "loading/child_process.h"
#include "office_support.h"
#include "render/pdf_export.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;
using convert::ProgramOutcome;

constexpr std::string_view kFilterArgument =
    "pdf:writer_pdf_Export:{\"SelectPdfVersion\":{\"type\":\"long\",\"value\":\"2\"}}";

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// A folder for the test's programs and records, TMPDIR pointing into it, PATH holding only the
// program folder (so the scripts name the programs they run by their paths).
class PdfExport : public testing::Test {
 protected:
  PdfExport()
      : root_(makeRoot()),
        tmp_(root_ / "tmp"),
        bin_(root_ / "bin"),
        tmpdir_("TMPDIR", (fs::create_directories(tmp_), tmp_.c_str())),
        path_("PATH", (fs::create_directories(bin_), bin_.c_str())),
        record_("FAKE_SOFFICE_RECORD", (root_ / "record").c_str()) {
    fs::create_directories(root_ / "record");
  }
  ~PdfExport() override { fs::remove_all(root_); }

  static fs::path makeRoot() {
    std::string pattern = (fs::temp_directory_path() / "samna-office-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
  }

  // An executable soffice stand-in with the given shell script body.
  void fakeSoffice(const std::string &body) {
    const fs::path program = bin_ / "soffice";
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }

  // Converts a one-paragraph document; `path` gets the input's path.
  Converted convert(samna_converter *converter, const std::string &name = "letter.sam", std::string *path = nullptr) {
    writer::Records body;
    body.text("Dear reader,\x11");
    const TempFile file(documentOf(body), name);
    if (path != nullptr) *path = file.path();
    return convertFile(converter, file.path(), SAMNA_FORMAT_PDF);
  }

  fs::path record(const std::string &name) const { return root_ / "record" / name; }
  bool tmpIsEmpty() const { return fs::is_empty(tmp_); }

  fs::path root_, tmp_, bin_;
  EnvironmentValue tmpdir_, path_, record_;
};

// Records its arguments one a line and copies the package, then writes a PDF where asked.
constexpr const char *kRecordingSoffice = R"(
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_SOFFICE_RECORD/argv"
for a in "$@"; do last=$a; done
/bin/cp "$last" "$FAKE_SOFFICE_RECORD/package.odt"
shift 6
printf '%%PDF-1.7 made by the stand-in\n' > "$1/document.pdf"
)";

TEST_F(PdfExport, TheProgramGetsTheDocumentAndTheConvertersProfile) {
  fakeSoffice(kRecordingSoffice);
  ConverterPtr converter = makeConverter();
  const Converted first = convert(converter.get());
  ASSERT_EQ(first.status, SAMNA_OK) << first.message;
  EXPECT_EQ(first.output, "%PDF-1.7 made by the stand-in\n");

  const std::vector<std::string> argv = lines(readFile(record("argv")));
  ASSERT_EQ(argv.size(), 8u);
  EXPECT_EQ(argv[0], "--headless");
  EXPECT_EQ(argv[1], "--norestore");
  const std::string profileArgument = "-env:UserInstallation=file://" + tmp_.string() + "/samna-office-";
  EXPECT_EQ(argv[2].substr(0, profileArgument.size()), profileArgument);
  EXPECT_EQ(argv[3], "--convert-to");
  EXPECT_EQ(argv[4], kFilterArgument);
  EXPECT_EQ(argv[5], "--outdir");
  EXPECT_EQ(argv[6].substr(0, (tmp_ / "samna-pdf-").string().size()), (tmp_ / "samna-pdf-").string());
  EXPECT_EQ(argv[7], argv[6] + "/document.odt");
  // The package LibreOffice got is the document's ODT.
  const std::string package = readFile(record("package.odt"));
  EXPECT_EQ(partOf(package, "mimetype"), "application/vnd.oasis.opendocument.text");
  EXPECT_NE(partOf(package, "content.xml").find("Dear reader,"), std::string::npos);
  EXPECT_EQ(between(partOf(package, "meta.xml"), "<dc:title>", "</dc:title>"), "letter.sam");

  // The work folder is gone; the profile stays for the next document, the same one.
  EXPECT_FALSE(fs::exists(argv[6]));
  const fs::path profile = argv[2].substr(std::string_view("-env:UserInstallation=file://").size());
  EXPECT_TRUE(fs::is_directory(profile));
  ASSERT_EQ(convert(converter.get()).status, SAMNA_OK);
  EXPECT_EQ(lines(readFile(record("argv")))[2], argv[2]);

  // Another converter has a profile of its own; freeing a converter removes its profile.
  ConverterPtr other = makeConverter();
  ASSERT_EQ(convert(other.get()).status, SAMNA_OK);
  EXPECT_NE(lines(readFile(record("argv")))[2], argv[2]);
  converter.reset();
  other.reset();
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_TRUE(tmpIsEmpty());
}

struct FailureCase {
  const char *name;
  const char *script;  // null: no soffice on PATH
  const char *message;
};

class PdfFailures : public PdfExport, public testing::WithParamInterface<FailureCase> {};

TEST_P(PdfFailures, ReportedAsExternalWithTheReasonAndNothingLeft) {
  if (GetParam().script != nullptr) fakeSoffice(GetParam().script);
  ConverterPtr converter = makeConverter();
  std::string path;
  const Converted c = convert(converter.get(), "minutes.sam", &path);
  EXPECT_EQ(c.status, SAMNA_ERROR_EXTERNAL);
  EXPECT_EQ(c.message, path + ": " + GetParam().message);
  EXPECT_EQ(c.output, "");
  converter.reset();
  EXPECT_TRUE(tmpIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PdfFailures,
    testing::Values(
        FailureCase{"missing", nullptr, "PDF needs LibreOffice: install libreoffice-writer-nogui (no soffice on PATH)"},
        FailureCase{"exit status", "echo 'warming up'\necho 'Error: source file could not be loaded' >&2\nexit 3",
                    "LibreOffice failed with exit status 3: Error: source file could not be loaded"},
        FailureCase{"no output", "exit 0", "LibreOffice made no PDF"},
        FailureCase{"signal", "kill -KILL $$",
                    "LibreOffice was killed by signal 9 (it may use 4096 MiB of memory at most)"}),
    [](const testing::TestParamInfo<FailureCase> &info) {
      std::string name = info.param.name;
      for (char &c : name) c = c == ' ' ? '_' : c;
      return name;
    });

// ---- The child-process runner ----------------------------------------------------------------

bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

TEST_F(PdfExport, PastTheTimeLimitTheWholeProcessGroupIsKilled) {
  const std::string pidFile = record("grandchild").string();
  const ProgramOutcome outcome =
      convert::runProgram({"/bin/sh", "-c", "/bin/sleep 600 & echo $! > " + pidFile + "; wait"}, record("log").string(),
                          std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kTimedOut);
  // The shell wrote its child's id before it was stopped (it had 300 ms for one line).
  const std::string pidText = readFile(pidFile);
  ASSERT_FALSE(pidText.empty());
  const pid_t grandchild = std::stoi(pidText);
  // SIGKILL has been sent to the group; wait for the kernel to finish the process.
  for (int i = 0; i < 500 && !gone(grandchild); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(gone(grandchild));
}

TEST_F(PdfExport, AnExportPastItsTimeLimitIsStoppedAndSaysSo) {
  fakeSoffice("exec /bin/sleep 600");
  const fs::path folder = root_ / "work";
  fs::create_directories(folder);
  std::string error;
  const std::string pdf = convert::exportPdf((folder / "document.odt").string(), folder.string(),
                                             (root_ / "profile").string(), error, std::chrono::seconds(1));
  EXPECT_EQ(pdf, "");
  EXPECT_EQ(error, "LibreOffice did not finish within 1 s and was stopped");
}

TEST_F(PdfExport, TheProgramRunsUnderTheAddressSpaceLimit) {
  const convert::ProgramLimits limits{std::chrono::seconds(60), uint64_t{256} << 20};
  const ProgramOutcome outcome = convert::runProgram({"/bin/sh", "-c", "ulimit -v"}, record("log").string(), limits);
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kExited);
  EXPECT_EQ(readFile(record("log")), "262144\n");
}

// The stand-in allocates past the limit, fails, and reports it the way LibreOffice's runtime does.
TEST_F(PdfExport, AnExportPastItsMemoryLimitIsStoppedAndSaysSo) {
  fakeSoffice(
      "/usr/bin/python3 -c 'bytearray(1 << 30)' 2>/dev/null && exit 0\n"
      "echo \"terminate called after throwing an instance of 'std::bad_alloc'\" >&2\nexit 134");
  const fs::path folder = root_ / "work";
  fs::create_directories(folder);
  std::string error;
  convert::PdfLimits limits;
  limits.memory = uint64_t{256} << 20;
  const std::string pdf = convert::exportPdf((folder / "document.odt").string(), folder.string(),
                                             (root_ / "profile").string(), error, limits);
  EXPECT_EQ(pdf, "");
  EXPECT_EQ(error,
            "LibreOffice ran out of its memory limit of 256 MiB and was stopped: terminate called after throwing an "
            "instance of 'std::bad_alloc'");
}

TEST_F(PdfExport, ACancellationStopsTheWholeProcessGroup) {
  const std::string pidFile = record("grandchild").string();
  convert::Cancellation cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel.request();
  });
  const convert::ProgramLimits limits{std::chrono::seconds(600), 0, &cancel};
  const ProgramOutcome outcome = convert::runProgram(
      {"/bin/sh", "-c", "/bin/sleep 600 & echo $! > " + pidFile + "; wait"}, record("log").string(), limits);
  canceller.join();
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kCancelled);
  const std::string pidText = readFile(pidFile);
  ASSERT_FALSE(pidText.empty());
  const pid_t grandchild = std::stoi(pidText);
  for (int i = 0; i < 500 && !gone(grandchild); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(gone(grandchild));
}

struct OutcomeCase {
  std::vector<std::string> argv;
  ProgramOutcome::Kind kind;
  int code;
};

TEST_F(PdfExport, ExitStatusSignalAndAProgramThatCannotStart) {
  const OutcomeCase cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, ProgramOutcome::Kind::kExited, 0},
      {{"/bin/sh", "-c", "exit 7"}, ProgramOutcome::Kind::kExited, 7},
      {{"/bin/sh", "-c", "kill -TERM $$"}, ProgramOutcome::Kind::kSignalled, SIGTERM},
      {{(bin_ / "nothing-here").string()}, ProgramOutcome::Kind::kNotStarted, 0},
  };
  for (const OutcomeCase &c : cases) {
    const ProgramOutcome outcome = convert::runProgram(c.argv, record("log").string(), std::chrono::seconds(60));
    EXPECT_EQ(outcome.kind, c.kind) << c.argv.back();
    EXPECT_EQ(outcome.code, c.code) << c.argv.back();
    EXPECT_EQ(outcome.error.empty(), c.kind != ProgramOutcome::Kind::kNotStarted) << c.argv.back();
  }
}

TEST_F(PdfExport, OutputAndErrorGoToTheLogAndTheArgumentsArriveWhole) {
  const ProgramOutcome outcome =
      convert::runProgram({"/bin/sh", "-c", "printf '[%s]' \"$@\"; echo; echo oops >&2", "sh", "a b", "$HOME", "*"},
                          record("log").string(), std::chrono::seconds(60));
  EXPECT_EQ(outcome.kind, ProgramOutcome::Kind::kExited);
  EXPECT_EQ(readFile(record("log")), "[a b][$HOME][*]\noops\n");
}

// LibreOffice as installed: it exports a short document under the memory limit, and below what
// it needs to start it fails with a message that names the limit.
TEST(PdfWithLibreOffice, RunsUnderTheMemoryLimitAndFailsClearlyBelowIt) {
  if (convert::findOnPath("soffice").empty()) GTEST_SKIP() << "no soffice on PATH";
  std::string pattern = (fs::temp_directory_path() / "samna-pdf-limit-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  std::ofstream(root / "document.odt", std::ios::binary)
      << renderPackage(Office::kOdt, {paragraph({text(U"Dear reader,")})});
  std::string error;
  const std::string pdf =
      convert::exportPdf((root / "document.odt").string(), root.string(), (root / "profile").string(), error);
  EXPECT_EQ(pdf, (root / "document.pdf").string()) << error;
  fs::remove(root / "document.pdf");
  convert::PdfLimits tooLittle;
  tooLittle.memory = uint64_t{128} << 20;
  EXPECT_EQ(convert::exportPdf((root / "document.odt").string(), root.string(), (root / "profile").string(), error,
                               tooLittle),
            "");
  EXPECT_NE(error.find("128 MiB"), std::string::npos) << error;
  fs::remove_all(root);
}

TEST_F(PdfExport, FindOnPathTakesTheFirstExecutable) {
  const fs::path a = root_ / "a", b = root_ / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  std::ofstream(a / "tool") << "not executable\n";
  std::ofstream(b / "tool") << "#!/bin/sh\n";
  fs::permissions(b / "tool", fs::perms::owner_all);
  const EnvironmentValue path("PATH", ("::" + a.string() + ":" + b.string() + ":").c_str());
  EXPECT_EQ(convert::findOnPath("tool"), (b / "tool").string());
  EXPECT_EQ(convert::findOnPath("absent"), "");
}

}  // namespace
}  // namespace samna::test
