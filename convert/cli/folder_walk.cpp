#include "folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <vector>

#include "messages.h"

namespace samna::cli {
namespace {

struct Pending {
  std::string path;      // as the user sees it: root/sub/...
  std::string relative;  // below the root; empty for the root itself
};

class Walk {
 public:
  Walk(const std::vector<FileId> &leaveOut, std::vector<Source> &sources, Console &console,
       Exit &exit)
      : leaveOut_(leaveOut.begin(), leaveOut.end()),
        sources_(sources),
        console_(console),
        exit_(exit) {}

  void run(const std::string &root) {
    if (const auto id = fileId(root)) seen_.insert(*id);
    pending_.push_back({root, ""});
    while (!pending_.empty()) {
      const Pending folder = std::move(pending_.back());
      pending_.pop_back();
      readFolder(folder);
    }
  }

 private:
  void fail(const std::string &path, const char *what, int error) {
    console_.line(systemError(path, what, error));
    exit_ = worse(exit_, Exit::kInput);
  }

  void readFolder(const Pending &folder) {
    DIR *dir = opendir(folder.path.c_str());
    if (dir == nullptr) return fail(folder.path, "cannot read folder", errno);
    for (errno = 0; const dirent *entry = readdir(dir); errno = 0) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      visit(dirfd(dir), folder, name);
    }
    if (errno != 0) fail(folder.path, "cannot read folder", errno);
    closedir(dir);
  }

  void visit(int dirFd, const Pending &folder, const std::string &name) {
    Pending entry{joinPath(folder.path, name), joinPath(folder.relative, name)};
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(entry.path, "cannot read", errno);
    }
    const FileId id{info.st_dev, info.st_ino};
    if (leaveOut_.count(id) != 0) return;
    if (S_ISREG(info.st_mode)) {
      sources_.push_back(
          {entry.path, entry.relative, Origin::kWalked, static_cast<uint64_t>(info.st_size)});
    } else if (S_ISDIR(info.st_mode) && seen_.insert(id).second) {
      pending_.push_back(std::move(entry));
    }
  }

  const std::set<FileId> leaveOut_;
  std::vector<Source> &sources_;
  Console &console_;
  Exit &exit_;
  std::vector<Pending> pending_;
  std::set<FileId> seen_;  // folders entered, against a folder reached twice (a bind mount)
};

}  // namespace

std::optional<FileId> fileId(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

void walkFolder(const std::string &root, const std::vector<FileId> &leaveOut,
                std::vector<Source> &sources, Console &console, Exit &exit) {
  Walk(leaveOut, sources, console, exit).run(root);
}

}  // namespace samna::cli
