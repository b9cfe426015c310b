// SPDX-License-Identifier: BSD-2-Clause
// The folder walk: regular files only, no symbolic link followed, the output folder left out.
#include "folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "temp_folder.h"

namespace samna::cli {
namespace {

using test::TempFolder;

// The relative paths of the walk's entries of one kind, in the walk's order.
std::vector<std::string> relatives(const std::vector<Entry> &entries, EntryKind kind = EntryKind::kFile) {
  std::vector<std::string> out;
  for (const Entry &e : entries) {
    if (e.kind == kind) out.push_back(e.relative);
  }
  return out;
}

// Gives each test its own folder and turns walkFolder's output parameter into a return value, so
// that every walk starts from an empty list.
class FolderWalk : public ::testing::Test {
 protected:
  std::vector<Entry> walk(const std::string &root, const std::vector<FileId> &leaveOut = {},
                          const std::string &prefix = "") {
    std::vector<Entry> entries;
    walkFolder(root, prefix, leaveOut, entries);
    return entries;
  }

  TempFolder folder;
};

TEST_F(FolderWalk, FindsRegularFilesInSubfolders) {
  folder.write("in/a.sam", "12345");
  folder.write("in/sub/deeper/b.sam");
  folder.write("in/sub/.hidden");
  const auto entries = walk(folder / "in");
  // The order is checked too: the walk yields sorted paths, with sub/.hidden before sub/deeper
  // because a dot sorts before letters.
  EXPECT_EQ(relatives(entries), (std::vector<std::string>{"a.sam", "sub/.hidden", "sub/deeper/b.sam"}));
  for (const Entry &e : entries) {
    EXPECT_EQ(e.origin, Origin::kWalked);
    EXPECT_EQ(e.path, folder / "in/" + e.relative);
    // write() puts a single byte in a file when no text is given, hence 1 for the others.
    EXPECT_EQ(e.size, e.relative == "a.sam" ? 5u : 1u);
  }
  // The prefix goes before each relative path with a slash, while the folder walked stays the
  // same.
  EXPECT_EQ(relatives(walk(folder / "in", {}, "in")),
            (std::vector<std::string>{"in/a.sam", "in/sub/.hidden", "in/sub/deeper/b.sam"}));
}

// Every entry is met and said what it is; nothing but folders is opened, no link followed.
TEST_F(FolderWalk, MeetsFifosAndSymbolicLinksWithoutOpeningOrFollowingThem) {
  folder.write("in/a.sam");
  folder.write("elsewhere/b.sam");
  // Opening a FIFO to read blocks until a writer comes, so a walk that opened it would hang here.
  ASSERT_EQ(mkfifo((folder / "in/pipe").c_str(), 0600), 0);
  // The target is relative to in, so the link leads to its parent, and following it would meet in
  // again without end.
  std::filesystem::create_directory_symlink("..", folder / "in/loop");
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "in/away");
  // A link to a regular file is still a symlink entry, and so is the dangling one below, which
  // does not become unreadable.
  std::filesystem::create_symlink(folder / "in/a.sam", folder / "in/alias.sam");
  std::filesystem::create_symlink(folder / "missing", folder / "in/dangling");
  const auto entries = walk(folder / "in");
  EXPECT_EQ(relatives(entries), std::vector<std::string>{"a.sam"});
  EXPECT_EQ(relatives(entries, EntryKind::kNotRegular), std::vector<std::string>{"pipe"});
  EXPECT_EQ(relatives(entries, EntryKind::kSymlink),
            (std::vector<std::string>{"alias.sam", "away", "dangling", "loop"}));
}

TEST_F(FolderWalk, LeavesOutTheOutputFolderAndTheReport) {
  folder.write("in/a.sam");
  folder.write("in/out/a.txt");
  // The name outer begins with out, so comparing paths by prefix would wrongly drop this folder.
  folder.write("in/outer/c.sam");
  folder.write("in/outer/report.jsonl");
  // Identities are taken after the files are written, since fileId has no value for a missing path
  // and is dereferenced here. Leaving out a folder leaves out all below it, while a left-out file
  // spares its neighbours: c.sam stays.
  EXPECT_EQ(relatives(walk(folder / "in", {*fileId(folder / "in/out"), *fileId(folder / "in/outer/report.jsonl")})),
            (std::vector<std::string>{"a.sam", "outer/c.sam"}));
}

TEST_F(FolderWalk, AMissingRootIsAnUnreadableEntry) {
  const auto entries = walk(folder / "nowhere");
  // The failure arrives as an entry in the list, so the batch can report it like any other input.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, EntryKind::kUnreadable);
  EXPECT_EQ(entries[0].message, "No such file or directory");
}

TEST(FileIdentity, OfWhatExists) {
  TempFolder folder;
  folder.write("file");
  ASSERT_TRUE(fileId(folder.path()).has_value());
  ASSERT_TRUE(fileId(folder / "file").has_value());
  EXPECT_NE(fileId(folder.path()), fileId(folder / "file"));
  EXPECT_FALSE(fileId(folder / "missing").has_value());
  // Another spelling of the same folder gives an equal identity, which comparing path strings
  // would miss.
  EXPECT_EQ(fileId(folder.path()), fileId(folder / "."));
}

}  // namespace
}  // namespace samna::cli
