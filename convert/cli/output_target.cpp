// SPDX-License-Identifier: BSD-2-Clause
#include "output_target.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace samna::cli {
namespace {

// The descriptor a path names by the process's own descriptor table, or -1.
int namedDescriptor(const std::string &path) {
  // These names are matched as text before the file system is asked. /dev/stdout is commonly a
  // symbolic link, and following it would end in replacing the file behind it.
  if (path == "-" || path.empty() || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) != 0 || path.size() == n) continue;
    const std::string digits = path.substr(n);
    // Nine digits at most keep atoi within an int. "/dev/fd/3x" gives -1 and is then treated as an
    // ordinary path.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return -1;
    return std::atoi(digits.c_str());
  }
  return -1;
}

std::string words(int error) { return std::generic_category().message(error); }

// A target that exists: what it is decides how it is written.
std::optional<OutputTarget> existing(const std::string &path, const struct stat &info, std::string &error) {
  OutputTarget target;
  target.path = path;
  if (S_ISREG(info.st_mode)) {
    target.kind = OutputTarget::Kind::kFile;
    target.replaces = true;
    return target;
  }
  if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode)) {
    target.kind = OutputTarget::Kind::kStream;
    return target;
  }
  error = S_ISDIR(info.st_mode) ? "is a folder" : "is a block device: it is not written to";
  return std::nullopt;
}

}  // namespace

std::optional<OutputTarget> resolveOutput(const std::string &given, std::string &error) {
  if (const int fd = namedDescriptor(given); fd >= 0) {
    // F_GETFD changes nothing and fails on a closed descriptor, so the error is told here and not
    // at the first write.
    if (fcntl(fd, F_GETFD) < 0) {
      error = "descriptor " + std::to_string(fd) + " is not open";
      return std::nullopt;
    }
    return OutputTarget{OutputTarget::Kind::kDescriptor, fd, {}, false};
  }
  struct stat info {};
  // lstat looks at the name itself. With stat a dangling link would give ENOENT just like a free
  // name, and would pass for a file to create.
  if (lstat(given.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = "cannot create: " + words(errno);
      return std::nullopt;
    }
    return OutputTarget{OutputTarget::Kind::kFile, -1, given, false};
  }
  if (!S_ISLNK(info.st_mode)) return existing(given, info, error);
  // realpath follows a whole chain of links. Keeping its result as the path is what leaves the
  // link alone when the file is replaced. The buffer it allocates is freed below.
  char *resolved = realpath(given.c_str(), nullptr);
  if (resolved == nullptr) {
    error = errno == ENOENT ? "is a symbolic link to nothing (a dangling link): it is not replaced"
                            : "is a symbolic link that cannot be followed: " + words(errno);
    return std::nullopt;
  }
  const std::string target = resolved;
  std::free(resolved);
  // `info` still describes the link, so the target is looked at anew before existing() judges its
  // type.
  if (stat(target.c_str(), &info) != 0) {
    error = "cannot follow the symbolic link: " + words(errno);
    return std::nullopt;
  }
  return existing(target, info, error);
}

int openStream(const OutputTarget &target) {
  struct stat info {};
  // A Unix socket cannot be opened with open(), it has to be connected to. The type is asked again
  // here, as the target does not carry it.
  if (stat(target.path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
    sockaddr_un address{};
    // The closing NUL must fit too, hence >=: a sun_path of 108 bytes takes a path of at most 107.
    if (target.path.size() >= sizeof address.sun_path) {
      errno = ENAMETOOLONG;
      return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, target.path.c_str(), target.path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
      // close() may change errno, and the caller needs the one from connect().
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  // Without O_CREAT a FIFO or device that has vanished since is an error, not a new regular file.
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  return ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace samna::cli
