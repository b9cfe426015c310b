// SPDX-License-Identifier: BSD-2-Clause
#include "folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <set>
#include <system_error>

#include "batch_plan.h"

namespace samna::cli {
namespace {

// Walks a folder tree with a stack of its own instead of recursion and appends what it finds to
// the caller's entries. readFolder() takes one folder from the stack and sorts its names; visit()
// turns each into an entry or, for a folder, into more work for the stack. The entries of a folder
// therefore come before those of its subfolders. Folders already entered and paths to leave out
// are recognized by device and inode, not by name.
struct Pending {
  std::string path;      // as the user sees it: root/sub/...
  std::string relative;  // below the output folder
};

std::string systemWords(int error) { return std::generic_category().message(error); }

class Walk {
 public:
  Walk(const std::vector<FileId> &leaveOut, std::vector<Entry> &entries)
      : leaveOut_(leaveOut.begin(), leaveOut.end()), entries_(entries) {}

  void run(const std::string &root, const std::string &prefix) {
    // Recorded so that a way back to the root from below is not entered again. If stat fails here,
    // readFolder() most likely fails too and reports the root as unreadable.
    if (const auto id = fileId(root)) seen_.insert(*id);
    pending_.push_back({root, prefix});
    while (!pending_.empty()) {
      // Taken off the stack before it is read, since readFolder() pushes to pending_ and could
      // move its elements.
      const Pending folder = std::move(pending_.back());
      pending_.pop_back();
      readFolder(folder);
    }
  }

 private:
  void unreadable(const Pending &entry, int error) {
    Entry e(entry.path, entry.relative, Origin::kWalked, EntryKind::kUnreadable);
    e.message = systemWords(error);
    entries_.push_back(std::move(e));
  }

  // The names of a folder, sorted, so that the walk meets them in one order whatever the file
  // system's.
  void readFolder(const Pending &folder) {
    DIR *dir = opendir(folder.path.c_str());
    if (dir == nullptr) return unreadable(folder, errno);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    for (errno = 0; const dirent *entry = readdir(dir); errno = 0) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    // Kept aside because visiting the names may change errno. The names read before the error are
    // still visited, and the folder then gets an unreadable entry as well.
    const int error = errno;
    std::sort(names.begin(), names.end());
    std::vector<Pending> subfolders;
    // The descriptor belongs to dir, so the folder may be closed only after the last visit.
    for (const std::string &name : names) visit(dirfd(dir), folder, name, subfolders);
    closedir(dir);
    if (error != 0) unreadable(folder, error);
    // Depth first, in sorted order: the last pushed is taken first.
    std::move(subfolders.rbegin(), subfolders.rend(), std::back_inserter(pending_));
  }

  void visit(int dirFd, const Pending &folder, const std::string &name, std::vector<Pending> &subfolders) {
    Pending at{joinPath(folder.path, name), joinPath(folder.relative, name)};
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return unreadable(at, errno);
    const FileId id{info.st_dev, info.st_ino};
    // Comes before the test for a folder, so leaving out a folder also leaves out all that is
    // reached through it.
    if (leaveOut_.count(id) != 0) return;
    if (S_ISDIR(info.st_mode)) {
      // A folder met a second time is dropped without an entry; a file with two hard links still
      // gives two.
      if (seen_.insert(id).second) subfolders.push_back(std::move(at));
      return;
    }
    Entry e(at.path, at.relative, Origin::kWalked, EntryKind::kFile);
    e.id = id;
    e.size = static_cast<uint64_t>(info.st_size);
    if (S_ISLNK(info.st_mode)) e.kind = EntryKind::kSymlink;
    else if (!S_ISREG(info.st_mode)) e.kind = EntryKind::kNotRegular;
    entries_.push_back(std::move(e));
  }

  const std::set<FileId> leaveOut_;
  std::vector<Entry> &entries_;
  std::vector<Pending> pending_;
  std::set<FileId> seen_;  // folders entered, against a folder reached twice (a bind mount)
};

}  // namespace

// Follows symbolic links, unlike visit(), so a link given as the root is identified by its target.
std::optional<FileId> fileId(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

void walkFolder(const std::string &root, const std::string &prefix, const std::vector<FileId> &leaveOut,
                std::vector<Entry> &entries) {
  Walk(leaveOut, entries).run(root, prefix);
}

}  // namespace samna::cli
