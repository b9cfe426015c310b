// SPDX-License-Identifier: BSD-2-Clause
// The filter linked into the core (SAMNA_STATIC_FILTER): its VwGetRtns taken directly, with no
// library to open, search for or hash.
#include "loading/filter_library.h"

namespace samna::convert {
namespace {

// What the filter's identity gives as its path: no file holds it apart from the core.
constexpr const char *kBuiltInPath = "built-in";

}  // namespace

FilterLibrary::~FilterLibrary() = default;

std::unique_ptr<FilterLibrary> FilterLibrary::load(const char *path, Failure &failure, std::string &error) {
  if (path != nullptr && *path != '\0') {
    failure = Failure::kMissing;
    error = std::string("cannot load the filter library ") + path +
            ": this build has the filter built in and loads no library";
    return nullptr;
  }
  std::unique_ptr<FilterLibrary> library(new FilterLibrary);
  library->path_ = kBuiltInPath;
  if (!library->fit(&VwGetRtns, &VwCharTell, error)) {
    failure = Failure::kMisfit;
    error = "the built-in filter does not fit: " + error;
    return nullptr;
  }
  failure = Failure::kNone;
  return library;
}

}  // namespace samna::convert
