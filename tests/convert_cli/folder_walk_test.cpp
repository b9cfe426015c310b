// The folder walk: regular files only, no symbolic link followed, the output folder left out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "folder_walk.h"
#include "temp_folder.h"

namespace samna::cli {
namespace {

using test::TempFolder;

std::vector<std::string> relatives(const std::vector<Source> &sources) {
  std::vector<std::string> out;
  for (const Source &source : sources) out.push_back(source.relative);
  std::sort(out.begin(), out.end());
  return out;
}

class FolderWalk : public ::testing::Test {
 protected:
  std::vector<Source> walk(const std::string &root, const std::vector<FileId> &leaveOut = {}) {
    std::vector<Source> sources;
    walkFolder(root, leaveOut, sources, console, exit);
    return sources;
  }

  TempFolder folder;
  Console console;
  Exit exit = Exit::kOk;
};

TEST_F(FolderWalk, FindsRegularFilesInSubfolders) {
  folder.write("in/a.sam", "12345");
  folder.write("in/sub/deeper/b.sam");
  folder.write("in/sub/.hidden");
  const auto sources = walk(folder / "in");
  EXPECT_EQ(relatives(sources),
            (std::vector<std::string>{"a.sam", "sub/.hidden", "sub/deeper/b.sam"}));
  for (const Source &source : sources) {
    EXPECT_EQ(source.origin, Origin::kWalked);
    EXPECT_EQ(source.path, folder / "in/" + source.relative);
    EXPECT_EQ(source.size, source.relative == "a.sam" ? 5u : 1u);
  }
  EXPECT_EQ(exit, Exit::kOk);
}

TEST_F(FolderWalk, LeavesOutFifosAndSymbolicLinks) {
  folder.write("in/a.sam");
  folder.write("elsewhere/b.sam");
  ASSERT_EQ(mkfifo((folder / "in/pipe").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink("..", folder / "in/loop");
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "in/away");
  std::filesystem::create_symlink(folder / "in/a.sam", folder / "in/alias.sam");
  std::filesystem::create_symlink(folder / "missing", folder / "in/dangling");
  EXPECT_EQ(relatives(walk(folder / "in")), std::vector<std::string>{"a.sam"});
  EXPECT_EQ(exit, Exit::kOk);
}

TEST_F(FolderWalk, LeavesOutTheOutputFolderAndTheReport) {
  folder.write("in/a.sam");
  folder.write("in/out/a.txt");
  folder.write("in/outer/c.sam");
  folder.write("in/outer/report.jsonl");
  EXPECT_EQ(relatives(walk(folder / "in", {*fileId(folder / "in/out"),
                                           *fileId(folder / "in/outer/report.jsonl")})),
            (std::vector<std::string>{"a.sam", "outer/c.sam"}));
}

TEST_F(FolderWalk, AnUnreadableFolderIsAnInputError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  folder.write("in/a.sam");
  folder.write("in/locked/b.sam");
  ASSERT_EQ(chmod((folder / "in/locked").c_str(), 0), 0);
  EXPECT_EQ(relatives(walk(folder / "in")), std::vector<std::string>{"a.sam"});
  EXPECT_EQ(exit, Exit::kInput);
  chmod((folder / "in/locked").c_str(), 0700);
}

TEST_F(FolderWalk, AMissingRootIsAnInputError) {
  EXPECT_TRUE(walk(folder / "nowhere").empty());
  EXPECT_EQ(exit, Exit::kInput);
}

TEST(FileIdentity, OfWhatExists) {
  TempFolder folder;
  folder.write("file");
  ASSERT_TRUE(fileId(folder.path()).has_value());
  ASSERT_TRUE(fileId(folder / "file").has_value());
  EXPECT_NE(fileId(folder.path()), fileId(folder / "file"));
  EXPECT_FALSE(fileId(folder / "missing").has_value());
  EXPECT_EQ(fileId(folder.path()), fileId(folder / "."));
}

}  // namespace
}  // namespace samna::cli
