#include "batch_plan.h"

#include <algorithm>
#include <unordered_map>

namespace samna::cli {

std::string outputName(std::string_view relative, std::string_view extension) {
  const size_t slash = relative.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = relative.rfind('.');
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

std::vector<PlannedInput> planBatch(std::vector<Source> sources, std::string_view folder,
                                    std::string_view extension) {
  std::stable_sort(sources.begin(), sources.end(),
                   [](const Source &a, const Source &b) { return a.path < b.path; });
  std::vector<PlannedInput> plan;
  plan.reserve(sources.size());
  std::unordered_map<std::string, size_t> owners;  // output -> the input that has it
  for (Source &source : sources) {
    PlannedInput input;
    input.path = std::move(source.path);
    input.output = joinPath(folder, outputName(source.relative, extension));
    input.origin = source.origin;
    input.size = source.size;
    const auto [owner, fresh] = owners.emplace(input.output, plan.size());
    if (!fresh) input.earlier = plan[owner->second].path;
    plan.push_back(std::move(input));
  }
  return plan;
}

}  // namespace samna::cli
