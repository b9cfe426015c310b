// SPDX-License-Identifier: BSD-2-Clause
#include "batch_sources.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core.h"
#include "folder_walk.h"
#include "paths.h"

namespace samna::cli {
namespace {

// A path named on the command line, symbolic links followed: the user chose it.
Entry namedEntry(const std::string &path) {
  // The last name alone becomes the relative path, so "a/b/letter.sam" has its output directly
  // under the output folder. kFile holds until stat says otherwise.
  Entry e(path, lastName(path), Origin::kNamed, EntryKind::kFile);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    e.kind = EntryKind::kUnreadable;
    e.message = std::generic_category().message(errno);
    return e;
  }
  e.id = {info.st_dev, info.st_ino};
  e.size = static_cast<uint64_t>(info.st_size);
  if (!S_ISREG(info.st_mode)) e.kind = EntryKind::kNotRegular;
  return e;
}

}  // namespace

// rfind from position 0 can match only at the start. With the name "a", "a: cannot open" becomes
// "cannot open"; a message without that prefix comes back unchanged.
std::string withoutName(const std::string &message, const std::string &name) {
  const std::string prefix = name + ": ";
  return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

std::string lastName(const std::string &path) {
  const size_t end = path.find_last_not_of('/');
  // A path of slashes alone, or an empty one, has no last name and is returned as it is.
  if (end == std::string::npos) return path;
  const size_t slash = path.rfind('/', end);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, end - start + 1);
}

std::vector<std::string> walkedFolders(const ConvertOptions &options) {
  std::vector<std::string> folders;
  for (const std::string &folder : options.folders) {
    // Anything given to -r that is not a regular file is left to the walk; a regular file is
    // picked up by gatherEntries as a named entry.
    if (!isRegularFile(folder)) folders.push_back(folder);
  }
  if (!options.folders.empty()) {
    for (const std::string &file : options.files) {
      if (isFolder(file)) folders.push_back(file);
    }
  }
  return folders;
}

std::vector<Entry> gatherEntries(const ConvertOptions &options) {
  std::vector<FileId> leaveOut;
  // Left out by identity, not by spelling, so a walk over a folder that holds the output folder or
  // the report does not take them as inputs.
  for (const std::string *path : {&options.output, &options.report}) {
    if (auto id = fileId(*path)) leaveOut.push_back(*id);
  }
  const std::vector<std::string> folders = walkedFolders(options);
  std::vector<Entry> entries;
  for (const std::string &folder : folders) {
    // With one folder, "docs/a.sam" goes to "a" under the output folder; with several, to
    // "docs/a".
    walkFolder(folder, folders.size() > 1 ? lastName(folder) : std::string(), leaveOut, entries);
  }
  const auto walked = [&](const std::string &path) {
    for (const std::string &folder : folders) {
      if (folder == path) return true;
    }
    return false;
  };
  for (const std::string &file : options.folders) {
    if (!walked(file)) entries.push_back(namedEntry(file));
  }
  for (const std::string &file : options.files) {
    if (!walked(file)) entries.push_back(namedEntry(file));
  }
  return entries;
}

std::vector<Screening> screenEntries(samna_converter *converter, const std::vector<Entry> &entries,
                                     const samna_options &options) {
  // One slot for each entry, in the same order, as planBatch needs. Entries that are not regular
  // files keep the default and are never opened here.
  std::vector<Screening> screenings(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != EntryKind::kFile) continue;
    const samna_input input{entries[i].path.c_str(), -1, nullptr};
    const Result result(samna_screen(converter, &input, &options));
    Screening &s = screenings[i];
    if (samna_result_status(result.get()) != SAMNA_OK) {
      s.unreadable = true;
      s.message = withoutName(samna_result_message(result.get()), entries[i].path);
      continue;
    }
    // Any confidence but "no" counts as a document, so doubtful files are converted.
    s.document = std::strcmp(samna_result_confidence(result.get()), "no") != 0;
  }
  return screenings;
}

}  // namespace samna::cli
