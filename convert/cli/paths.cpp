// SPDX-License-Identifier: BSD-2-Clause
#include "paths.h"

#include <sys/stat.h>

#include <cerrno>

namespace samna::cli {

// Asks the file system about paths through stat and lstat, and creates folders from the top down.
// makeFolders calls itself for the folder above before making its own, and makeParentFolders cuts
// off the file name and leaves the rest to it. Nothing is remembered between calls.
bool makeFolders(const std::string &path) {
  if (path.empty() || isFolder(path)) return true;
  // Slashes at the end are passed over first: "a/b//" is cut before "b" and gives "a" as the
  // folder above.
  const size_t slash =
      path.find_last_not_of('/') == std::string::npos ? std::string::npos : path.rfind('/', path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) {
    return false;
  }
  if (mkdir(path.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  // Another worker may have made it meanwhile; else a file is in the way.
  if (isFolder(path)) return true;
  // isFolder() may have changed errno, so the reason is set anew.
  errno = ENOTDIR;
  return false;
}

bool makeParentFolders(const std::string &file) {
  const size_t slash = file.rfind('/');
  // No slash means the current folder, a slash at 0 the root: neither has to be made.
  if (slash == std::string::npos || slash == 0) return true;
  return makeFolders(file.substr(0, slash));
}

bool exists(const std::string &path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sameFile(const std::string &a, const std::string &b) {
  struct stat first {
  }, second{};
  // Device and inode together identify a file, so hard links and symbolic links to it count as the
  // same.
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace samna::cli
