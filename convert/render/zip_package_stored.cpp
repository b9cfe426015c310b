// SPDX-License-Identifier: BSD-2-Clause
// The office packages in a build without libzip (the web's): every entry stored, whatever its
// method, by the core's own writer.
#include "render/zip_package.h"
#include "render/zip_stored.h"

namespace samna::convert {

void ZipPackage::add(std::string name, std::vector<PartPiece> pieces, Method method) {
  entries_.push_back({std::move(name), std::move(pieces), method});
}

bool ZipPackage::write(DosDateTime stamp, Sink &sink, const Cancellation *cancel, std::string &error) {
  std::vector<StoredEntry> stored;
  stored.reserve(entries_.size());
  for (const Entry &e : entries_) stored.push_back({e.name, e.pieces});
  switch (writeStoredZip(stored, stamp, sink, cancel, error)) {
    case StoredZipFailure::kNone: status_ = SAMNA_OK; return true;
    case StoredZipFailure::kCancelled: status_ = SAMNA_ERROR_CANCELLED; return false;
    case StoredZipFailure::kRead:
    case StoredZipFailure::kTooLarge: status_ = SAMNA_ERROR_OUTPUT; return false;
  }
  status_ = SAMNA_ERROR_OUTPUT;
  return false;
}

}  // namespace samna::convert
