// SPDX-License-Identifier: BSD-2-Clause
// The filter loaded as any host loads it: the shared library by path, VwGetRtns found by name.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "loading/filter_library.h"
#include "report/sha256.h"

namespace samna::convert {
namespace {

constexpr const char *kSoname = "libsamna.so.0";

// The folder of the file that holds this code: the converter library itself.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  char *real = realpath(info.dli_fname, nullptr);
  if (real == nullptr) return {};
  std::string path = real;
  std::free(real);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Whether the code runs from the build tree, where the build's own filter may be used: an
// installed converter must never fall back on the build tree it was made in.
bool inBuildTree(const std::string &folder) {
#ifdef SAMNA_BUILD_TREE
  const std::string tree = std::string(SAMNA_BUILD_TREE) + "/";
  return folder.rfind(tree, 0) == 0 && folder.find("/../") == std::string::npos;
#else
  (void)folder;
  return false;
#endif
}

// Where to look when no path is given: beside the converter library (both installed in one lib
// folder), in ../lib of it, and, from the build tree, the build's filter. Only absolute paths: a
// relative one would be looked up from the current folder.
std::vector<std::string> searchPath() {
  std::vector<std::string> candidates;
  if (const char *env = std::getenv("SAMNA_FILTER"); env != nullptr && *env != '\0') {
    candidates.emplace_back(env);
    return candidates;
  }
  const std::string folder = ownFolder();
  if (!folder.empty() && folder[0] == '/') {
    candidates.push_back(folder + "/" + kSoname);
    candidates.push_back(folder + "/../lib/" + kSoname);
  }
#ifdef SAMNA_BUILD_FILTER
  if (inBuildTree(folder)) candidates.emplace_back(SAMNA_BUILD_FILTER);
#endif
  return candidates;
}

// The real path of a loaded library, by one of its symbols.
std::string loadedPath(void *symbol, const std::string &fallback) {
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return fallback;
  char *real = realpath(info.dli_fname, nullptr);
  if (real == nullptr) return info.dli_fname;
  std::string path = real;
  std::free(real);
  return path;
}

std::string fileSha256(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  uint64_t size = 0;
  std::string hash = sha256OfFile(fd, &size);
  ::close(fd);
  return hash;
}

}  // namespace

FilterLibrary::~FilterLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::unique_ptr<FilterLibrary> FilterLibrary::load(const char *path, Failure &failure, std::string &error) {
  std::vector<std::string> candidates;
  if (path != nullptr && *path != '\0') candidates.emplace_back(path);
  else candidates = searchPath();

  std::string tried;
  for (const std::string &candidate : candidates) {
    // A name without a slash would send dlopen to the system's search path.
    const std::string name = candidate.find('/') == std::string::npos ? "./" + candidate : candidate;
    // Never unmapped once loaded: converters on other threads may have it open as well, and a
    // host keeps its filter for the life of the process.
    void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      const char *why = dlerror();
      if (!tried.empty()) tried += "; ";
      tried += why != nullptr ? why : candidate;
      continue;
    }
    std::unique_ptr<FilterLibrary> library(new FilterLibrary);
    library->handle_ = handle;
    library->path_ = candidate;
    const auto getRtns = reinterpret_cast<GetRoutines>(dlsym(handle, "VwGetRtns"));
    if (getRtns != nullptr) {
      library->path_ = loadedPath(reinterpret_cast<void *>(getRtns), library->path_);
      library->sha256_ = fileSha256(library->path_);
    }
    const auto charTell = reinterpret_cast<CharTell>(dlsym(handle, "VwCharTell"));
    if (!library->fit(getRtns, charTell, error)) {
      failure = Failure::kMisfit;
      error = std::string("filter library ").append(candidate).append(" does not fit: ").append(error);
      return nullptr;
    }
    failure = Failure::kNone;
    return library;
  }
  failure = Failure::kMissing;
  error = candidates.empty() ? "no filter library to load (set SAMNA_FILTER or use --filter)"
                             : "cannot load the filter library: " + tried;
  return nullptr;
}

}  // namespace samna::convert
