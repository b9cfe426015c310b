// SPDX-License-Identifier: BSD-2-Clause
// Whole outputs: the target appears only on commit, with the mode the umask allows, and
// nothing is left beside it otherwise.
#include "atomic_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "paths.h"
#include "temp_folder.h"

namespace samna::cli {
namespace {

using test::TempFolder;

// Takes AtomicOutput through open, a write to its descriptor, and commit or discard, each test in
// a fresh TempFolder. After the steps that matter, the tests read the target and count the
// folder's entries. The count shows a temporary left behind without its name being known. The last
// test covers the functions that create folders.
size_t entries(const std::string &folder) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A failed ASSERT leaves only this helper, not the test that called it, so a short write is
// reported and the caller still goes on to its next step.
void put(const AtomicOutput &file, const std::string &text) {
  ASSERT_EQ(write(file.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(AtomicOutput, TheTargetAppearsOnCommitWithTheUmasksMode) {
  TempFolder folder;
  const mode_t old = umask(027);
  // Called after each change of the umask, here and again after the old one is restored, so that
  // the remembered value keeps matching the process for later tests.
  rememberUmask();
  AtomicOutput file;
  ASSERT_TRUE(file.open(folder / "out.txt", false));
  put(file, "whole");
  EXPECT_FALSE(exists(folder / "out.txt"));
  // The one entry is the temporary, which therefore lives in the target's own folder.
  EXPECT_EQ(entries(folder.path()), 1u);
  ASSERT_TRUE(file.commit());
  umask(old);
  rememberUmask();
  EXPECT_EQ(contents(folder / "out.txt"), "whole");
  struct stat info {};
  ASSERT_EQ(stat((folder / "out.txt").c_str(), &info), 0);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(AtomicOutput, ReplacesAnOldTargetOnlyOnCommit) {
  TempFolder folder;
  folder.write("out.txt", "old");
  {
    AtomicOutput file;
    // True allows an existing target to be replaced at commit; the test below passes false and its
    // commit is refused.
    ASSERT_TRUE(file.open(folder / "out.txt", true));
    put(file, "new");
    EXPECT_EQ(contents(folder / "out.txt"), "old");
    file.discard();
  }
  EXPECT_EQ(contents(folder / "out.txt"), "old");
  EXPECT_EQ(entries(folder.path()), 1u);
  AtomicOutput file;
  ASSERT_TRUE(file.open(folder / "out.txt", true));
  put(file, "new");
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(contents(folder / "out.txt"), "new");
}

// An output that was not there when it was planned never replaces what appeared meanwhile.
TEST(AtomicOutput, ANewOutputNeverReplacesAFileThatAppeared) {
  TempFolder folder;
  AtomicOutput file;
  ASSERT_TRUE(file.open(folder / "out.txt", false));
  put(file, "new");
  folder.write("out.txt", "someone else's");
  EXPECT_FALSE(file.commit());
  // errno is read straight after commit, before a later call can change it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(contents(folder / "out.txt"), "someone else's");
  EXPECT_EQ(entries(folder.path()), 1u);
}

// The temporary has a short name of its own, so that a name as long as the file system allows
// can still be an output; it is locked while it lives.
TEST(AtomicOutput, TheTemporaryIsShortAndLocked) {
  TempFolder folder;
  // 251 letters and the four of .txt make 255, so a temporary named by adding to the target's name
  // would be too long.
  const std::string longest(255 - 4, 'n');
  AtomicOutput file;
  ASSERT_TRUE(file.open(folder / (longest + ".txt"), false));
  std::string temporary;
  // The folder holds one entry before the commit, so the loop ends with the temporary's name.
  for (const auto &e : std::filesystem::directory_iterator(folder.path())) temporary = e.path().filename();
  EXPECT_TRUE(isTemporaryName(temporary)) << temporary;
  const int other = ::open((folder / temporary).c_str(), O_RDONLY);
  // A flock lock belongs to the open file, so a second open conflicts even within one process.
  // LOCK_NB makes the call fail at once where it would otherwise wait forever.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  put(file, "x");
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(contents(folder / (longest + ".txt")), "x");
}

TEST(AtomicOutput, AFileNeverCommittedLeavesNothing) {
  TempFolder folder;
  {
    AtomicOutput file;
    ASSERT_TRUE(file.open(folder / "out.txt", false));
    put(file, "partial");
  }
  // The inner scope has ended by now, so the destructor has already removed the temporary.
  EXPECT_EQ(entries(folder.path()), 0u);
}

TEST(AtomicOutput, AMissingFolderFailsToOpen) {
  TempFolder folder;
  AtomicOutput file;
  EXPECT_FALSE(file.open(folder / "missing/out.txt", false));
  EXPECT_EQ(errno, ENOENT);
  // A commit after a failed open reports failure and needs no check by the caller first.
  EXPECT_FALSE(file.commit());
}

TEST(MakeFolders, CreatesEveryLevelAndAcceptsExistingOnes) {
  TempFolder folder;
  ASSERT_TRUE(makeFolders(folder / "a/b/c"));
  EXPECT_TRUE(isFolder(folder / "a/b/c"));
  EXPECT_TRUE(makeFolders(folder / "a/b/c/"));
  ASSERT_TRUE(makeParentFolders(folder / "x/y/file.txt"));
  EXPECT_TRUE(isFolder(folder / "x/y"));
  // A regular file cannot serve as a level of the path, unlike the existing folders accepted
  // above.
  folder.write("plain");
  EXPECT_FALSE(makeFolders(folder / "plain/sub"));
}

}  // namespace
}  // namespace samna::cli
