#include "batch_sources.h"

#include <sys/stat.h>

#include <samna/convert.h>

#include "folder_walk.h"
#include "paths.h"

namespace samna::cli {
namespace {

// "a/b/letter.sam" -> "letter.sam"; "docs/" -> "docs".
std::string baseName(const std::string &path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  const size_t slash = path.rfind('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

Source namedSource(const std::string &path) {
  struct stat info {};
  const uint64_t size = stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  return {path, baseName(path), Origin::kNamed, size};
}

}  // namespace

std::vector<PlannedInput> planSources(const ConvertOptions &options, Console &console, Exit &exit) {
  std::vector<FileId> leaveOut;
  for (const std::string *path : {&options.output, &options.report}) {
    if (auto id = fileId(*path)) leaveOut.push_back(*id);
  }
  std::vector<Source> sources;
  for (const std::string &folder : options.folders) {
    if (isRegularFile(folder)) {
      sources.push_back(namedSource(folder));
    } else {
      walkFolder(folder, leaveOut, sources, console, exit);
    }
  }
  for (const std::string &file : options.files) {
    if (!options.folders.empty() && isFolder(file)) {
      walkFolder(file, leaveOut, sources, console, exit);
    } else {
      sources.push_back(namedSource(file));
    }
  }
  const int format = samna_format_from_name(options.to.c_str());
  return planBatch(std::move(sources), options.output, samna_format_extension(format));
}

}  // namespace samna::cli
