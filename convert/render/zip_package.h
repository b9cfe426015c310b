// SPDX-License-Identifier: BSD-2-Clause
// A zip package written through libzip: entries in the order they were added, each with one
// time stamp and no extra field, so that the same parts and stamp give the same bytes. libzip
// reads each entry from its pieces where they lie (memory, or a temporary file) and writes the
// archive into a temporary file, which then goes to the sink: no part and no archive is held in
// memory whole. A build without libzip (SAMNA_STORED_ZIP, the web's) stores every entry through
// the core's own writer instead (zip_package_stored.cpp, zip_stored.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/cancellation.h"
#include "render/office_clock.h"
#include "render/sink.h"
#include "render/xml_spool.h"
#include "samna/convert.h"

namespace samna::convert {

class ZipPackage {
 public:
  enum class Method : uint8_t { kStored, kDeflated };

  // Adds an entry whose bytes are `pieces` one after the other; they must outlive write().
  void add(std::string name, std::vector<PartPiece> pieces, Method method);

  // Packs the entries into `sink`, checking `cancel` (may be null) between the pieces of the
  // work. False, with `error` set, when libzip or a temporary file fails, or when cancelled;
  // failureStatus() then says which: SAMNA_ERROR_MEMORY (libzip), SAMNA_ERROR_OUTPUT (the
  // temporary file) or SAMNA_ERROR_CANCELLED.
  bool write(DosDateTime stamp, Sink &sink, const Cancellation *cancel, std::string &error);
  int failureStatus() const { return status_; }

 private:
  struct Entry {
    std::string name;
    std::vector<PartPiece> pieces;
    Method method;
  };
  std::vector<Entry> entries_;
  int status_ = SAMNA_OK;
};

}  // namespace samna::convert
