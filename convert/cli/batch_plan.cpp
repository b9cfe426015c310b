// SPDX-License-Identifier: BSD-2-Clause
#include "batch_plan.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace samna::cli {
namespace {

// Decides for each listed entry whether it is converted, skipped or failed, and under which output
// name, without writing anything. An entry passes the checks in order: its kind, its screening, a
// clash with an earlier input's output, then what lies on disk at the output. A check with no
// objection leaves the input as it was, so only inputs still marked for conversion reach the
// output checks. The plan holds one item per entry, in path order.
constexpr size_t kDefaultNameMax = 255;

// The exit code defaults to success, which the skips rely on; each failure passes its own.
void decide(PlannedInput &input, Action action, const char *reason, std::string message = {}, Exit exit = Exit::kOk) {
  input.action = action;
  input.reason = reason;
  input.message = std::move(message);
  input.exit = exit;
}

// Entries that are no regular file: skipped when a walk met them, failed when named.
void planOther(const Entry &entry, PlannedInput &input) {
  const bool named = entry.origin == Origin::kNamed;
  switch (entry.kind) {
    case EntryKind::kNotRegular:
      return named ? decide(input, Action::kFail, "not-regular", "not a regular file", Exit::kInput)
                   : decide(input, Action::kSkip, "not-regular", "not a regular file (a FIFO, device or socket)");
    case EntryKind::kSymlink:
      return decide(input, Action::kSkip, "symlink", "a symbolic link: the walk does not follow links");
    case EntryKind::kUnreadable:
      return decide(input, Action::kFail, "unreadable", "cannot be read: " + entry.message, Exit::kInput);
    case EntryKind::kFile: break;
  }
}

// A file screening rates no Samna document: a walk skips it, unless --strict; a file named on
// the command line is refused, unless --accept-any.
void planForeign(const Entry &entry, const PlanRules &rules, PlannedInput &input) {
  // Returning without a decision keeps the file marked for conversion. Each option acts on one
  // origin only: --accept-any does nothing for walked files, --strict nothing for named ones.
  if (entry.origin == Origin::kNamed && rules.acceptAny) return;
  if (entry.origin == Origin::kWalked && !rules.strict) {
    return decide(input, Action::kSkip, "not-samna", "not a Samna document");
  }
  decide(input, Action::kFail, "not-samna", "not a Samna document", Exit::kNotSamna);
}

std::string lastComponent(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What lies at the output already: nothing, a regular file (replaced, or with --skip-existing
// left), or something an output must not replace.
void planOutput(const PlanRules &rules, size_t nameMax, PlannedInput &input) {
  // The name limit does not count the terminating null but PATH_MAX does, hence the different
  // comparisons.
  if (lastComponent(input.output).size() > nameMax || input.output.size() >= PATH_MAX) {
    return decide(input, Action::kFail, "name-too-long",
                  "the output's name " + lastComponent(input.output) + " is longer than the " +
                      std::to_string(nameMax) + " bytes the file system allows",
                  Exit::kOutput);
  }
  struct stat info {};
  // Looks at a symbolic link itself, not at its target, so a link at the output is refused as not
  // regular.
  if (lstat(input.output.c_str(), &info) != 0) return;
  if (!S_ISREG(info.st_mode)) {
    return decide(input, Action::kFail, "not-regular",
                  "output " + input.output + " exists and is not a regular file: it is not replaced", Exit::kOutput);
  }
  // Compares device and inode, so the input is recognised under another path or hard link too.
  // Standing before the --skip-existing test, it makes this a failure even with that option.
  if (FileId{info.st_dev, info.st_ino} == input.id) {
    return decide(input, Action::kFail, "is-input", "output " + input.output + " is the input itself", Exit::kOutput);
  }
  if (rules.skipExisting) return decide(input, Action::kSkip, "exists", "output " + input.output + " exists already");
  input.replaces = true;
}

}  // namespace

std::string outputName(std::string_view relative, std::string_view extension) {
  const size_t slash = relative.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = relative.rfind('.');
  // The dot must lie after the first character of the last component. With "txt", "a/report.sam"
  // becomes "a/report.txt", while ".notes" and "v1.2/notes" have no extension to replace and
  // become ".notes.txt" and "v1.2/notes.txt".
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  std::string name(hasExtension ? relative.substr(0, dot) : relative);
  name += '.';
  name += extension;
  return name;
}

std::string joinPath(std::string_view folder, std::string_view relative) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += relative;
  return path;
}

size_t longestName(const std::string &folder) {
  const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  // The call gives -1 both on an error and where there is no limit; either way the default is
  // used.
  return most > 0 ? static_cast<size_t>(most) : kDefaultNameMax;
}

// The screenings must run parallel to the entries, at least up to the last regular file, as both
// are read with the same index.
std::vector<PlannedInput> planBatch(const std::vector<Entry> &entries, const std::vector<Screening> &screenings,
                                    const PlanRules &rules) {
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices rather than entries so that each still finds its screening. Path order also
  // settles which of two inputs gets a shared output: the earlier one.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a].path < entries[b].path; });
  const size_t nameMax = longestName(rules.folder);
  std::vector<PlannedInput> plan;
  plan.reserve(entries.size());
  std::map<std::string, size_t> owners;  // output -> the planned input that has it
  for (const size_t i : order) {
    const Entry &entry = entries[i];
    PlannedInput input;
    input.path = entry.path;
    input.origin = entry.origin;
    input.id = entry.id;
    input.size = entry.size;
    if (entry.kind != EntryKind::kFile) {
      planOther(entry, input);
    } else if (screenings[i].unreadable) {
      decide(input, Action::kFail, "unreadable", screenings[i].message, Exit::kInput);
    } else if (!screenings[i].document) {
      planForeign(entry, rules, input);
    }
    if (input.action == Action::kConvert) {
      input.output = joinPath(rules.folder, outputName(entry.relative, rules.extension));
      // The plan's size is the index this input gets when it is pushed below, which holds because
      // every pass pushes exactly one. An output already taken keeps its first owner: "a.doc" and
      // "a.sam" both give "a.txt", and the second is refused as a collision.
      const auto [owner, fresh] = owners.emplace(input.output, plan.size());
      if (!fresh) {
        const PlannedInput &earlier = plan[owner->second];
        if (earlier.id == input.id) {
          decide(input, Action::kSkip, "duplicate", "the same file as " + earlier.path + ", converted once");
        } else {
          decide(input, Action::kFail, "collision",
                 "output " + input.output + " is already the output of " + earlier.path, Exit::kOutput);
        }
      } else {
        // The claim on the output stays even if this check skips or fails the input, so a later
        // input with the same output is still a duplicate or a collision.
        planOutput(rules, nameMax, input);
      }
    }
    plan.push_back(std::move(input));
  }
  return plan;
}

}  // namespace samna::cli
