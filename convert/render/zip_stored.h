// SPDX-License-Identifier: BSD-2-Clause
// A zip archive of stored (uncompressed) entries written straight into a sink, for a build
// without libzip (the web's): each entry's pieces are read once for their CRC-32 and size and
// once more for its bytes, so that no part and no archive is held in memory whole. Entries go in
// the order given, each with one time stamp and no extra field; both OpenDocument and Office Open
// XML packages allow stored entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loading/cancellation.h"
#include "render/office_clock.h"
#include "render/sink.h"
#include "render/xml_spool.h"

namespace samna::convert {

struct StoredEntry {
  std::string name;  // UTF-8
  std::vector<PartPiece> pieces;
};

// Why writing stopped: a piece could not be read, the archive outgrew what a zip file without
// Zip64 holds (4 GiB, 65,535 entries), or `cancel` was requested.
enum class StoredZipFailure { kNone, kRead, kTooLarge, kCancelled };

// Writes the archive into `sink`, checking `cancel` (may be null) between pieces; on failure,
// `error` says why and the sink holds a partial archive.
StoredZipFailure writeStoredZip(const std::vector<StoredEntry> &entries, DosDateTime stamp, Sink &sink,
                                const Cancellation *cancel, std::string &error);

// The CRC-32 of zip files (the polynomial 0xEDB88320, reflected), carried on over `size` bytes.
uint32_t zipCrc32(uint32_t crc, const void *data, size_t size);

}  // namespace samna::convert
