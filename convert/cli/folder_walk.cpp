#include "folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>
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
  Walk(const std::optional<FolderId> &skip, std::vector<Source> &sources, Console &console,
       Exit &exit)
      : skip_(skip), sources_(sources), console_(console), exit_(exit) {}

  void run(const std::string &root) {
    if (const auto id = folderId(root)) enter(*id);
    pending_.push_back({root, ""});
    while (!pending_.empty()) {
      const Pending folder = std::move(pending_.back());
      pending_.pop_back();
      readFolder(folder);
    }
  }

 private:
  void fail(const std::string &path, int error) {
    console_.line(systemError(path, "cannot read folder", error));
    exit_ = worse(exit_, Exit::kInput);
  }

  void readFolder(const Pending &folder) {
    DIR *dir = opendir(folder.path.c_str());
    if (dir == nullptr) return fail(folder.path, errno);
    for (errno = 0; const dirent *entry = readdir(dir); errno = 0) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      visit(dirfd(dir), folder, name);
    }
    if (errno != 0) fail(folder.path, errno);
    closedir(dir);
  }

  void visit(int dirFd, const Pending &folder, const std::string &name) {
    Pending entry{joinPath(folder.path, name), joinPath(folder.relative, name)};
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(entry.path, errno);
    }
    if (S_ISREG(info.st_mode)) {
      sources_.push_back(
          {entry.path, entry.relative, Origin::kWalked, static_cast<uint64_t>(info.st_size)});
    } else if (S_ISDIR(info.st_mode) && enter(FolderId{info.st_dev, info.st_ino})) {
      pending_.push_back(std::move(entry));
    }
  }

  // False for the output folder and for a folder seen before (reached again by a bind mount).
  bool enter(const FolderId &id) {
    if (skip_ && *skip_ == id) return false;
    return seen_.insert({id.device, id.inode}).second;
  }

  const std::optional<FolderId> &skip_;
  std::vector<Source> &sources_;
  Console &console_;
  Exit &exit_;
  std::vector<Pending> pending_;
  std::set<std::pair<dev_t, ino_t>> seen_;
};

}  // namespace

std::optional<FolderId> folderId(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderId{info.st_dev, info.st_ino};
}

void walkFolder(const std::string &root, const std::optional<FolderId> &skip,
                std::vector<Source> &sources, Console &console, Exit &exit) {
  Walk(skip, sources, console, exit).run(root);
}

}  // namespace samna::cli
