// SPDX-License-Identifier: BSD-2-Clause
// The filter as any host takes it: VwGetRtns fills the routine table and the information ids are
// checked before anything is read. The shared build loads the library by path and finds
// VwGetRtns by name (filter_library_shared.cpp); a build with the filter linked in
// (SAMNA_STATIC_FILTER, the web's) takes VwGetRtns directly (filter_library_static.cpp). What
// follows the table is the same code for both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "samna/samna.h"

namespace samna::convert {

// The filter's identity as the converter checks it.
inline constexpr uint16_t kFilterId = 1011;
inline constexpr uint16_t kSaveSize = 24;
inline constexpr uint16_t kDataSize = 4388;
inline constexpr uint16_t kInterfaceVersion = 19;

class FilterLibrary {
 public:
  ~FilterLibrary();
  FilterLibrary(const FilterLibrary &) = delete;
  FilterLibrary &operator=(const FilterLibrary &) = delete;

  enum class Failure { kNone, kMissing, kMisfit };

  // Loads the filter: `path` when given, else $SAMNA_FILTER, else beside the converter library
  // (as installed) and then in the build tree; never from the current folder. On failure the
  // result is null and `failure` and `error` say why. With the filter linked in, there is no
  // library to load: a path is refused and the filter's own table is taken.
  static std::unique_ptr<FilterLibrary> load(const char *path, Failure &failure, std::string &error);

  // The routine table entries, cast to their real types.
  template <typename Routine>
  Routine routine(int entry) const {
    return reinterpret_cast<Routine>(table_[entry]);
  }

  // The file position the filter's character buffer stands at; 0 when the filter lacks it.
  uint32_t charTell(CharFile *file) const { return charTell_ != nullptr ? charTell_(file) : 0; }

  const std::string &path() const { return path_; }
  const std::string &sha256() const { return sha256_; }
  uint16_t filterId() const { return filterId_; }
  const std::string &buildDate() const { return buildDate_; }
  const std::string &buildTime() const { return buildTime_; }

 private:
  using GetRoutines = void (*)(VwRoutine *, uint16_t);
  using CharTell = uint32_t (*)(CharFile *);

  FilterLibrary() = default;
  // Fills the routine table through `getRtns` and checks the filter's ids and sizes.
  bool fit(GetRoutines getRtns, CharTell charTell, std::string &error);

  void *handle_ = nullptr;
  VwRoutine table_[19] = {};
  CharTell charTell_ = nullptr;
  std::string path_, sha256_, buildDate_, buildTime_;
  uint16_t filterId_ = 0;
};

}  // namespace samna::convert
