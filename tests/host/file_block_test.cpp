// SPDX-License-Identifier: BSD-2-Clause
// The BlockFile over an ordinary file: opening by path and through its open slot (by name, and
// by base name beside a related file, never leaving that file's folder), and read, seek, tell and
// close on real files in a temporary folder.
#include "samna_host/file_block.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "input/charfile.h"
#include "samna_host/memory_block.h"

namespace samna::test {
namespace {

namespace fs = std::filesystem;

// Multiplying the index by 11 makes neighbouring bytes differ, and adding i / 256 raises each
// further 256-byte stretch by one, so data read from a wrong block shows. With seed 2, byte 0 is
// 2, and byte 256 is 2 + 2816 + 1, which is 3 modulo 256. Tests call this again with the same size
// and seed to get the expected contents of a file, so the seeds in SetUp and in the tests must
// agree.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 11 + i / 256);
  return bytes;
}

// A folder of its own under $TMPDIR (or /tmp), removed with everything in it afterwards:
//   outside.sam
//   inner/related.sam   inner/other.sam   inner/empty.sam   inner/short.sam
//   inner/sub/deep.sam  inner/folder/
class FileBlockTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "samna-file-block-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so tmpl holds the real folder
    // name only after this call. root_ is set afterwards and stays empty if the call fails.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
    root_ = tmpl;
    inner_ = root_ / "inner";
    // This also creates inner, which must exist before any file is written into it.
    fs::create_directories(inner_ / "sub");
    fs::create_directories(inner_ / "folder");
    write(root_ / "outside.sam", pattern(40, 1));
    write(inner_ / "related.sam", pattern(5000, 2));
    write(inner_ / "other.sam", pattern(3000, 3));
    write(inner_ / "empty.sam", {});
    write(inner_ / "short.sam", pattern(10, 4));
    write(inner_ / "sub" / "deep.sam", pattern(20, 5));
  }
  void TearDown() override {
    // The error_code overload of remove_all reports through its argument instead of throwing, so a
    // failed removal does not fail the test. The test for an empty root_ covers a SetUp that
    // stopped before it had a folder.
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // The stream is closed when the function returns, so the file can be opened through a BlockFile
  // straight afterwards. ASSERT_TRUE leaves only this function, which has to return void for it;
  // SetUp goes on to its next line.
  static void write(const fs::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  std::string path(const std::string &relative) const { return (root_ / relative).string(); }

  // Every byte the file's read gives from where it stands, 700 at a time.
  static std::vector<uint8_t> readAll(BlockFile *file) {
    std::vector<uint8_t> all;
    uint8_t chunk[700];
    uint32_t got = 0;
    // An error ends the loop just as the end of the file does, so callers compare the whole result
    // with the expected bytes. For 5000 bytes the reads give seven chunks of 700, then 100, then
    // 0.
    while (file->read(file, chunk, sizeof chunk, &got) == 0 && got > 0) {
      all.insert(all.end(), chunk, chunk + got);
    }
    return all;
  }

  // The start value is one that the tests do not expect, so a tell that returns 0 without writing
  // the position is noticed.
  static uint32_t tell(BlockFile *file) {
    uint32_t position = 0xDEADBEEF;
    EXPECT_EQ(file->tell(file, &position), 0);
    return position;
  }

  fs::path root_, inner_;
};

// ---- Opening by path -------------------------------------------------------------------------

TEST_F(FileBlockTest, OpensAnOrdinaryFileAtPositionZero) {
  BlockFile *file = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(host::fileBlockPath(file), path("inner/related.sam"));
  EXPECT_EQ(tell(file), 0u);
  EXPECT_EQ(readAll(file), pattern(5000, 2));
  EXPECT_EQ(tell(file), 5000u);
  EXPECT_EQ(file->close(file), 0);
}

// Besides missing names and folders, the list has an empty path and one that goes through an
// ordinary file as if it were a folder.
TEST_F(FileBlockTest, RefusesWhatIsNotAnOrdinaryFile) {
  for (const std::string &p :
       {path("missing.sam"), path("inner/folder"), path("inner"), std::string(), path("inner/related.sam/x")}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(host::openFileBlock(p), nullptr);
  }
}

// Neither a file of another kind nor a null pointer has a path to give, and asking must be
// harmless because the related file of an open request can be either.
TEST_F(FileBlockTest, PathOfAnotherHostsFileIsEmpty) {
  host::MemoryFile memory;
  EXPECT_EQ(host::fileBlockPath(memory.file()), "");
  EXPECT_EQ(host::fileBlockPath(nullptr), "");
}

// ---- Read, seek and tell ---------------------------------------------------------------------

TEST_F(FileBlockTest, ReadsShortAtTheEndAndNothingPastIt) {
  const std::vector<uint8_t> bytes = pattern(5000, 2);
  BlockFile *file = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(file, nullptr);
  uint8_t buf[2048];
  uint32_t got = 0xDEADBEEF;

  ASSERT_EQ(file->read(file, buf, 100, &got), 0);
  EXPECT_EQ(got, 100u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 100), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
  EXPECT_EQ(tell(file), 100u);

  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 4990), 0);
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 10u);  // short: only ten bytes are left
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(bytes.end() - 10, bytes.end()));
  EXPECT_EQ(tell(file), 5000u);

  got = 0xDEADBEEF;
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);  // at the end: nothing, and no error
  // Seeking past the end succeeds and the position is kept as asked: the read that follows gives 0
  // bytes and tell still says 9000, not 5000.
  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 9000), 0);
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);  // past the end likewise
  EXPECT_EQ(tell(file), 9000u);

  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 0), 0);
  // A request for 0 bytes in the middle of readable data also gives 0 without an error, and it
  // must not move the position. A count of 0 therefore means the end only when more than 0 bytes
  // were asked for.
  ASSERT_EQ(file->read(file, buf, 0, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(tell(file), 0u);
  EXPECT_EQ(file->close(file), 0);
}

// Both files are smaller than one 2048-byte request, so the first read gives the whole content and
// the second gives 0. For the empty file the first read already gives 0, still with result 0.
TEST_F(FileBlockTest, ShortAndEmptyFiles) {
  for (const auto &[name, bytes] :
       {std::pair{"inner/short.sam", pattern(10, 4)}, std::pair{"inner/empty.sam", std::vector<uint8_t>{}}}) {
    SCOPED_TRACE(name);
    BlockFile *file = host::openFileBlock(path(name));
    ASSERT_NE(file, nullptr);
    uint8_t buf[2048];
    uint32_t got = 0xDEADBEEF;
    ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + got), bytes);
    ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(file->seek(file, VW_SEEK_END, 0), 0);
    EXPECT_EQ(tell(file), bytes.size());
    EXPECT_EQ(file->close(file), 0);
  }
}

// A result of -1 marks a refused seek, and its position is then the 100 where the file stood
// before.
struct SeekCase {
  const char *name;
  uint32_t whence;
  int32_t offset;
  int32_t result;
  uint64_t position;  // where the file stands afterwards, from 100 before the seek
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const SeekCase &c, std::ostream *out) { *out << c.name; }

class FileBlockSeek : public FileBlockTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(FileBlockSeek, MovesFromTheStartTheCurrentPositionOrTheEnd) {
  const SeekCase &c = GetParam();
  BlockFile *file = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(file, nullptr);
  // Starting from 100 tells the three origins apart and shows whether a refused seek moved the
  // file: a reset to 0 would not pass for an unchanged position.
  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 100), 0);
  EXPECT_EQ(file->seek(file, c.whence, c.offset), c.result);
  uint32_t position = 0xDEADBEEF;
  if (c.position > UINT32_MAX) {
    EXPECT_NE(file->tell(file, &position), 0);  // not a 32-bit position
  } else {
    ASSERT_EQ(file->tell(file, &position), 0);
    EXPECT_EQ(position, c.position);
  }
  // The next read starts there.
  uint8_t byte = 0;
  uint32_t got = 0xDEADBEEF;
  ASSERT_EQ(file->read(file, &byte, 1, &got), 0);
  // Only a position below 5000 has a byte to give. EndLastByte stands at 4999 and gets one, while
  // EndItself at 5000 and SetPastEnd at 6000 get none, without an error.
  EXPECT_EQ(got, c.position < 5000 ? 1u : 0u);
  if (got == 1) {
    EXPECT_EQ(byte, pattern(5000, 2)[c.position]);
  }
  EXPECT_EQ(file->close(file), 0);
}

// The offset is signed from the current position and from the end, but unsigned from the start. So
// -1 from the start is 4294967295, while -101 from position 100 would be -1 and is refused, as is
// -5001 from the end of 5000 bytes. The names become parts of test names, so they may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Seeks, FileBlockSeek,
    ::testing::Values(SeekCase{"SetStart", VW_SEEK_SET, 0, 0, 0}, SeekCase{"SetInside", VW_SEEK_SET, 4321, 0, 4321},
                      SeekCase{"SetPastEnd", VW_SEEK_SET, 6000, 0, 6000},
                      SeekCase{"SetIsUnsigned", VW_SEEK_SET, -1, 0, 0xFFFFFFFFu},
                      SeekCase{"CurForward", VW_SEEK_CUR, 50, 0, 150}, SeekCase{"CurBack", VW_SEEK_CUR, -100, 0, 0},
                      SeekCase{"CurBeforeStart", VW_SEEK_CUR, -101, -1, 100},
                      SeekCase{"EndLastByte", VW_SEEK_END, -1, 0, 4999}, SeekCase{"EndItself", VW_SEEK_END, 0, 0, 5000},
                      SeekCase{"EndBeyond", VW_SEEK_END, 10, 0, 5010}, SeekCase{"EndToStart", VW_SEEK_END, -5000, 0, 0},
                      SeekCase{"EndBeforeStart", VW_SEEK_END, -5001, -1, 100}, SeekCase{"UnknownWhence", 3, 0, -1, 100},
                      SeekCase{"LargeWhence", 0xFFFF, 0, -1, 100}),
    [](const ::testing::TestParamInfo<SeekCase> &info) { return std::string(info.param.name); });

// Seeking by -1 from the start reaches 4294967295, the largest position tell can give. One step
// further is 4294967296, which does not fit in 32 bits: tell fails, but the seek itself succeeds,
// a read gives 0 bytes, and a seek to the start makes the position tellable again.
TEST_F(FileBlockTest, PositionPast32BitsCannotBeTold) {
  BlockFile *file = host::openFileBlock(path("inner/short.sam"));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->seek(file, VW_SEEK_SET, -1), 0);
  EXPECT_EQ(tell(file), 0xFFFFFFFFu);
  ASSERT_EQ(file->seek(file, VW_SEEK_CUR, 1), 0);
  uint32_t position = 0xDEADBEEF;
  EXPECT_NE(file->tell(file, &position), 0);
  uint8_t buf[16];
  uint32_t got = 0xDEADBEEF;
  ASSERT_EQ(file->read(file, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(file->seek(file, VW_SEEK_SET, 0), 0);
  EXPECT_EQ(tell(file), 0u);
  EXPECT_EQ(file->close(file), 0);
}

// Each BlockFile keeps a position of its own, even over the same file.
TEST_F(FileBlockTest, TwoBlockFilesOverOneFileReadIndependently) {
  BlockFile *a = host::openFileBlock(path("inner/other.sam"));
  BlockFile *b = host::openFileBlock(path("inner/other.sam"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Moving a before b reads to its end shows both directions: b still starts at 0, and a still
  // stands at 2000 with its last 1000 bytes to read.
  ASSERT_EQ(a->seek(a, VW_SEEK_SET, 2000), 0);
  EXPECT_EQ(readAll(b), pattern(3000, 3));
  EXPECT_EQ(tell(a), 2000u);
  const std::vector<uint8_t> bytes = pattern(3000, 3);
  EXPECT_EQ(readAll(a), std::vector<uint8_t>(bytes.begin() + 2000, bytes.end()));
  EXPECT_EQ(a->close(a), 0);
  EXPECT_EQ(b->close(b), 0);
}

// ---- Opening through the open slot -----------------------------------------------------------

BlockFile *const kUntouched = reinterpret_cast<BlockFile *>(uintptr_t{0x5A5A});

// Opening by name is not confined to a folder: outside.sam lies one level above the file whose
// slot is used. The new file has its own close and must be closed by whoever opened it.
TEST_F(FileBlockTest, OpenByNameOpensTheNamedFile) {
  BlockFile *related = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(related, nullptr);
  BlockFile *opened = kUntouched;
  const std::string name = path("outside.sam");
  ASSERT_EQ(related->open(&opened, VW_OPEN_BY_NAME, name.c_str(), 1), 0);
  ASSERT_NE(opened, kUntouched);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(host::fileBlockPath(opened), name);
  EXPECT_EQ(readAll(opened), pattern(40, 1));
  EXPECT_EQ(opened->close(opened), 0);

  // A failed open must leave the caller's pointer as it was, so success is judged by the result
  // and not by the pointer. The marker address is only compared and must never be dereferenced.
  opened = kUntouched;
  const std::string missing = path("inner/missing.sam");
  EXPECT_NE(related->open(&opened, VW_OPEN_BY_NAME, missing.c_str(), 1), 0);
  EXPECT_EQ(opened, kUntouched);
  EXPECT_NE(related->open(&opened, VW_OPEN_BY_NAME, path("inner/folder").c_str(), 1), 0);
  EXPECT_EQ(opened, kUntouched);
  EXPECT_EQ(related->close(related), 0);
}

TEST_F(FileBlockTest, OpenRelatedFindsTheBaseNameInTheRelatedFilesFolder) {
  BlockFile *related = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(related, nullptr);
  // The request carries two things: the related file, which gives the folder, and a plain file
  // name to look for there. Here inner/related.sam and other.sam give inner/other.sam.
  RelatedSpec request{};
  request.related = related;
  std::strcpy(request.name, "other.sam");
  BlockFile *opened = kUntouched;
  ASSERT_EQ(related->open(&opened, VW_OPEN_RELATED, &request, 1), 0);
  ASSERT_NE(opened, kUntouched);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(host::fileBlockPath(opened), path("inner/other.sam"));
  EXPECT_EQ(readAll(opened), pattern(3000, 3));

  // The new file can be the related file of a further open.
  request.related = opened;
  std::strcpy(request.name, "short.sam");
  BlockFile *third = kUntouched;
  ASSERT_EQ(opened->open(&third, VW_OPEN_RELATED, &request, 1), 0);
  EXPECT_EQ(readAll(third), pattern(10, 4));
  EXPECT_EQ(third->close(third), 0);
  EXPECT_EQ(opened->close(opened), 0);
  EXPECT_EQ(related->close(related), 0);
}

// The label goes into the test name, where characters such as dots and slashes are not allowed;
// the name is what the request asks for.
struct Refusal {
  const char *label;
  const char *name;  // "<absolute>": the absolute path of a file beside the related one
};

// The quotes keep the empty name visible in the output.
void PrintTo(const Refusal &r, std::ostream *out) { *out << '"' << r.name << '"'; }

class FileBlockRelatedRefusal : public FileBlockTest, public ::testing::WithParamInterface<Refusal> {};

// Every one of these would name a file outside the related file's folder, or no file; several
// of them exist, so the refusal is not merely a file not found.
TEST_P(FileBlockRelatedRefusal, NameThatIsNotAPlainFileNameIsRefused) {
  std::string name = GetParam().name;
  // The temporary folder gets its name in SetUp, after the parameters are fixed, so the absolute
  // path can only be put in here.
  if (name == "<absolute>") name = path("inner/other.sam");
  // The name and its closing zero must fit the array in the request. A very long temporary folder
  // path stops the test here instead of writing past the array in the copy below.
  ASSERT_LT(name.size(), sizeof(RelatedSpec::name));
  BlockFile *related = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(related, nullptr);
  RelatedSpec request{};
  request.related = related;
  std::memcpy(request.name, name.c_str(), name.size() + 1);
  BlockFile *opened = kUntouched;
  EXPECT_NE(related->open(&opened, VW_OPEN_RELATED, &request, 1), 0);
  EXPECT_EQ(opened, kUntouched);
  EXPECT_EQ(related->close(related), 0);
}

// Directory and Missing are plain file names, refused for what is on the disk: a folder, and
// nothing at all. DotSlash and Absolute lead to a file that does lie beside the related one, yet
// are refused for their form.
INSTANTIATE_TEST_SUITE_P(Names, FileBlockRelatedRefusal,
                         ::testing::Values(Refusal{"Empty", ""}, Refusal{"Dot", "."}, Refusal{"DotDot", ".."},
                                           Refusal{"Slash", "/"}, Refusal{"Parent", "../outside.sam"},
                                           Refusal{"Sub", "sub/deep.sam"}, Refusal{"DotSlash", "./other.sam"},
                                           Refusal{"TrailingSlash", "other.sam/"}, Refusal{"Absolute", "<absolute>"},
                                           Refusal{"Directory", "folder"}, Refusal{"Missing", "missing.sam"}),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.label); });

TEST_F(FileBlockTest, OpenRelatedNeedsARelatedFileOfThisKindAndATerminatedName) {
  BlockFile *related = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(related, nullptr);
  host::MemoryFile memory;
  // Neither of these has a path, so there is no folder to search, although other.sam does exist
  // beside the file whose slot is called.
  for (BlockFile *other : {static_cast<BlockFile *>(nullptr), memory.file()}) {
    RelatedSpec request{};
    request.related = other;
    std::strcpy(request.name, "other.sam");
    BlockFile *opened = kUntouched;
    EXPECT_NE(related->open(&opened, VW_OPEN_RELATED, &request, 1), 0);
    EXPECT_EQ(opened, kUntouched);
  }
  auto request = std::make_unique<RelatedSpec>();  // on the heap, so that a read past it is caught
  request->related = related;
  // This fills the array to its last byte, leaving no closing zero, so the open has to bound its
  // search for the end of the name by the size of the array.
  std::memset(request->name, 'a', sizeof request->name);
  BlockFile *opened = kUntouched;
  EXPECT_NE(related->open(&opened, VW_OPEN_RELATED, request.get(), 1), 0);
  EXPECT_EQ(opened, kUntouched);
  // The name is that of an existing file which opens by name in another test, so only the unknown
  // kind can be the reason for the failure.
  for (int32_t kind : {0, 2, 8, 10, -1}) {
    SCOPED_TRACE(kind);
    const std::string name = path("outside.sam");
    EXPECT_NE(related->open(&opened, kind, name.c_str(), 1), 0);
    EXPECT_EQ(opened, kUntouched);
  }
  EXPECT_EQ(related->close(related), 0);
}

// ---- Through the filter ----------------------------------------------------------------------

TEST_F(FileBlockTest, CharFileReadsARealFileAndSeeksFromItsEnd) {
  const std::vector<uint8_t> bytes = pattern(5000, 2);
  BlockFile *file = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(file, nullptr);
  CharFile *f = VwBlockToChar(file);
  ASSERT_NE(f, nullptr);
  // Reading byte by byte through the CharFile must cross its buffer refills without a lost or
  // repeated byte; the index is printed on a mismatch.
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(VwCharGet(f), bytes[i]) << i;
  EXPECT_EQ(VwCharGet(f), -1);
  // The offset is a negative number in unsigned form: 0u - 3000u wraps to 4294964296, which counts
  // as -3000, and 5000 - 3000 is 2000.
  EXPECT_EQ(VwCharSeek(f, 0u - 3000u, VW_SEEK_END), 0);
  EXPECT_EQ(VwCharTell(f), 2000u);
  EXPECT_EQ(VwCharGet(f), bytes[2000]);
  // The read has moved the position to 2001, so one step back gives the same byte again.
  EXPECT_EQ(VwCharSeek(f, 0u - 1u, VW_SEEK_CUR), 0);
  EXPECT_EQ(VwCharGet(f), bytes[2000]);
  // The CharFile hands back the very BlockFile it was made from, which is then closed directly.
  EXPECT_EQ(VwCharToBlock(f), file);
  EXPECT_EQ(file->close(file), 0);
}

TEST_F(FileBlockTest, CharBlockOpenFindsAFurtherFileByPathOrBesideTheDocument) {
  BlockFile *file = host::openFileBlock(path("inner/related.sam"));
  ASSERT_NE(file, nullptr);
  CharFile *doc = VwBlockToChar(file);
  ASSERT_NE(doc, nullptr);
  // A failed VwCharBlockOpen gives a pointer with all bits set, not null, so a test for null would
  // take the failure for an open file.
  CharFile *const failed = reinterpret_cast<CharFile *>(~uintptr_t{0});

  struct Case {
    std::string name;
    std::string opens;  // empty: the open fails
  };
  // outside.sam can be found only by its path, since it is not in the document's folder. The next
  // two paths do not exist, and are found by what follows the last backslash or slash:
  // C:\letters\other.sam gives other.sam.
  const std::vector<Case> cases = {
      {path("outside.sam"), path("outside.sam")},           // by its path
      {"C:\\letters\\other.sam", path("inner/other.sam")},  // base name beside
      {"/no/such/folder/short.sam", path("inner/short.sam")},
      {"disk:missing.sam", ""},
      {"../outside.sam", ""},  // kind 9 gets "outside.sam", which is not beside the document
      {"sub/", ""},            // an empty base name
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CharFile *other = VwCharBlockOpen(doc, c.name.c_str(), 0);
    if (c.opens.empty()) {
      EXPECT_EQ(other, failed);
      continue;
    }
    ASSERT_NE(other, failed);
    EXPECT_EQ(host::fileBlockPath(other->blockFile), c.opens);
    // The expected bytes are read with the standard library, not through the code under test. An
    // open that found the wrong file would differ in content as well as in path.
    std::ifstream in(c.opens, std::ios::binary);
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), {});
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(VwCharGet(other), expected[i]) << i;
    EXPECT_EQ(VwCharGet(other), -1);
    EXPECT_EQ(VwCharBlockClose(other), 0);
  }
  // Opening, reading and closing the other files must not move the document, so its first read
  // still gives byte 0.
  EXPECT_EQ(VwCharGet(doc), pattern(5000, 2)[0]);
  VwCharBlockClose(doc);
}

}  // namespace
}  // namespace samna::test
