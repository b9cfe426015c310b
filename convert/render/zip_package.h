// A zip package built in memory through libzip: entries in the order they were added, each with
// one time stamp and no extra field, so that the same parts and stamp give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/office_clock.h"
#include "render/sink.h"

namespace samna::convert {

class ZipPackage {
 public:
  enum class Method : uint8_t { kStored, kDeflated };

  // Adds an entry whose bytes are `pieces` one after the other; they must outlive write().
  void add(std::string name, std::vector<std::string_view> pieces, Method method);

  // Packs the entries into `sink`; false, with `error` set, when libzip fails.
  bool write(DosDateTime stamp, Sink &sink, std::string &error) const;

 private:
  struct Entry {
    std::string name;
    std::vector<std::string_view> pieces;
    Method method;
  };
  std::vector<Entry> entries_;
};

}  // namespace samna::convert
