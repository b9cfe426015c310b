// SPDX-License-Identifier: BSD-2-Clause
#include "stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "atomic_output.h"
#include "batch_plan.h"

namespace samna::cli {
namespace {

// A temporary is locked from the moment after it is made; one that nobody has touched for this
// long cannot be caught between the two.
constexpr time_t kQuietSeconds = 5;

bool stale(int dirFd, const std::string &name) {
  const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool removable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                   info.st_mtime + kQuietSeconds < std::time(nullptr) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Removed while locked, so that no other run can take it meanwhile.
  if (removable) removable = unlinkat(dirFd, name.c_str(), 0) == 0;
  close(fd);
  return removable;
}

}  // namespace

std::vector<std::string> removeStaleTemporaries(const std::string &folder) {
  std::vector<std::string> removed;
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return removed;
  std::vector<std::string> names;
  while (const dirent *entry = readdir(dir)) {
    if (isTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  for (const std::string &name : names) {
    if (stale(dirfd(dir), name)) removed.push_back(joinPath(folder, name));
  }
  closedir(dir);
  return removed;
}

}  // namespace samna::cli
