// SPDX-License-Identifier: BSD-2-Clause
#include "render/zip_stored.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace samna::convert {
namespace {

// The records of the zip format (APPNOTE 4.3) this writer needs, and their fixed fields.
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentral = 0x06054b50;
constexpr uint16_t kVersionNeeded = 10;   // 1.0: stored entries
constexpr uint16_t kVersionMadeBy = 20;   // 2.0, MS-DOS attributes
constexpr uint16_t kFlagUtf8 = 1u << 11;  // the name is UTF-8
constexpr uint16_t kMethodStored = 0;
constexpr uint64_t kMaxField32 = std::numeric_limits<uint32_t>::max();
constexpr size_t kMaxEntries = std::numeric_limits<uint16_t>::max();
constexpr size_t kReadChunk = 1u << 16;

// Each entry is what a byte becomes after eight shift steps. For n = 128, seven plain shifts bring
// c down to 1, and the eighth folds in the polynomial, so table[128] is 0xEDB88320.
constexpr std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crcTable();

// A null `cancel` means the write cannot be cancelled.
bool requested(const Cancellation *cancel) { return cancel != nullptr && cancel->requested(); }

// Collects one record with its numbers in little-endian order whatever the host's own:
// u32(0x04034b50) appends 50 4B 03 04.
class RecordBytes {
 public:
  void u16(uint16_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>(v >> 8);
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void text(const std::string &s) { bytes_ += s; }
  const std::string &bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// What the measuring pass learns about one entry, kept until the central directory repeats it.
struct Written {
  uint32_t crc = 0;
  uint64_t size = 0;
  uint64_t offset = 0;  // of the local header
};

// What the local and the central header share, from the version needed to the name's length.
void commonFields(RecordBytes &r, const StoredEntry &e, const Written &w, DosDateTime stamp) {
  // The order and widths of these fields are the format itself; both kinds of header rely on them.
  r.u16(kVersionNeeded);
  r.u16(kFlagUtf8);
  r.u16(kMethodStored);
  r.u16(stamp.time);
  r.u16(stamp.date);
  r.u32(w.crc);
  r.u32(static_cast<uint32_t>(w.size));  // compressed size: stored, the same
  r.u32(static_cast<uint32_t>(w.size));
  r.u16(static_cast<uint16_t>(e.name.size()));
  r.u16(0);  // no extra field
}

class ArchiveWriter {
 public:
  ArchiveWriter(DosDateTime stamp, Sink &sink, const Cancellation *cancel, std::string &error)
      : stamp_(stamp), sink_(sink), cancel_(cancel), error_(error) {}

  // For each entry in turn: measure it, write its local header, then copy its bytes. The central
  // directory follows once all entries are in.
  StoredZipFailure write(const std::vector<StoredEntry> &entries) {
    if (entries.size() > kMaxEntries) return tooLarge("more than 65,535 entries");
    std::vector<Written> written;
    for (const StoredEntry &e : entries) {
      Written w;
      // Taken before the header is put, since the central directory has to point at the header and
      // not at the data.
      w.offset = at_;
      // The local header comes before the data yet holds its CRC and size, so the pieces are read
      // through once first. They must yield the same bytes again in copy().
      if (const StoredZipFailure f = measure(e, w); f != StoredZipFailure::kNone) return f;
      // Checked before this entry's header goes out, so that the 32-bit casts of its size and
      // offset lose nothing.
      if (w.size > kMaxField32 || at_ > kMaxField32) return tooLarge("an entry passes 4 GiB");
      RecordBytes local;
      local.u32(kLocalHeader);
      commonFields(local, e, w, stamp_);
      local.text(e.name);
      put(local.bytes());
      if (const StoredZipFailure f = copy(e); f != StoredZipFailure::kNone) return f;
      // Pushed once per entry, in order, so that finish() can pair `written[i]` with `entries[i]`.
      written.push_back(w);
    }
    return finish(entries, written);
  }

 private:
  StoredZipFailure tooLarge(const char *why) {
    error_ = std::string("zip: the package is too large for a zip file without Zip64: ") + why;
    return StoredZipFailure::kTooLarge;
  }
  StoredZipFailure cancelled() {
    error_ = "cancelled";
    return StoredZipFailure::kCancelled;
  }

  // Whatever goes to the sink has to be added to `at_` too, here and in copy(), or the offsets
  // recorded later would be wrong.
  void put(const std::string &bytes) {
    sink_.put(bytes);
    at_ += bytes.size();
  }

  // Reads every byte of an entry in order, handing each run to `use`.
  template <typename Use>
  StoredZipFailure eachRun(const StoredEntry &e, Use use) {
    for (const PartPiece &piece : e.pieces) {
      if (requested(cancel_)) return cancelled();
      // A piece without a file lies in memory and is handed over as one run, however long.
      if (piece.file == nullptr) {
        use(piece.memory);
        continue;
      }
      std::string chunk(kReadChunk, '\0');
      // The offset advances by what was read, so short reads are fine. With full reads, a file of
      // 150,000 bytes comes in runs of 65,536, 65,536 and 18,928.
      for (uint64_t offset = 0; offset < piece.file->size();) {
        if (requested(cancel_)) return cancelled();
        const int64_t n = piece.file->readAt(offset, chunk.data(), chunk.size());
        // Zero bytes before the file's stated size counts as a failure too; going on would repeat
        // the same read without end.
        if (n <= 0) {
          error_ = n < 0 ? piece.file->error() : std::string("zip: a part ended before its size");
          return StoredZipFailure::kRead;
        }
        use(std::string_view(chunk.data(), static_cast<size_t>(n)));
        offset += static_cast<uint64_t>(n);
      }
    }
    return StoredZipFailure::kNone;
  }

  StoredZipFailure measure(const StoredEntry &e, Written &w) {
    uint32_t crc = 0;
    uint64_t size = 0;
    const StoredZipFailure f = eachRun(e, [&](std::string_view run) {
      // The CRC is carried from run to run, so how the pieces are split does not affect it.
      crc = zipCrc32(crc, run.data(), run.size());
      size += run.size();
    });
    w.crc = crc;
    w.size = size;
    return f;
  }

  StoredZipFailure copy(const StoredEntry &e) {
    return eachRun(e, [&](std::string_view run) {
      sink_.put(run);
      at_ += run.size();
    });
  }

  StoredZipFailure finish(const std::vector<StoredEntry> &entries, const std::vector<Written> &written) {
    // Everything up to here is local headers and data; the end record needs this offset to locate
    // the directory.
    const uint64_t centralStart = at_;
    for (size_t i = 0; i < entries.size(); ++i) {
      RecordBytes central;
      central.u32(kCentralHeader);
      central.u16(kVersionMadeBy);
      commonFields(central, entries[i], written[i], stamp_);
      central.u16(0);  // no comment
      central.u16(0);  // disk 0
      central.u16(0);  // internal attributes
      central.u32(0);  // external attributes
      // Fits in 32 bits, as write() refused any entry that starts beyond that.
      central.u32(static_cast<uint32_t>(written[i].offset));
      central.text(entries[i].name);
      put(central.bytes());
    }
    const uint64_t centralSize = at_ - centralStart;
    // The directory's size is known only once it has been put, so on this failure the sink already
    // holds it.
    if (centralStart > kMaxField32 || centralSize > kMaxField32) return tooLarge("the archive passes 4 GiB");
    RecordBytes end;
    end.u32(kEndOfCentral);
    end.u16(0);  // this disk
    end.u16(0);  // the disk of the central directory
    // The count appears twice, for this disk and for the whole archive; with a single disk the two
    // are equal.
    end.u16(static_cast<uint16_t>(entries.size()));
    end.u16(static_cast<uint16_t>(entries.size()));
    end.u32(static_cast<uint32_t>(centralSize));
    end.u32(static_cast<uint32_t>(centralStart));
    end.u16(0);  // no comment
    put(end.bytes());
    return StoredZipFailure::kNone;
  }

  DosDateTime stamp_;
  Sink &sink_;
  const Cancellation *cancel_;
  std::string &error_;
  // Bytes put so far, counted from the archive's first byte; the sink's own position is not
  // consulted.
  uint64_t at_ = 0;
};

}  // namespace

uint32_t zipCrc32(uint32_t crc, const void *data, size_t size) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  // Inverting on entry and again on return cancels out between chained calls. Start with 0 and
  // pass each result on to get the CRC of the joined bytes.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

StoredZipFailure writeStoredZip(const std::vector<StoredEntry> &entries, DosDateTime stamp, Sink &sink,
                                const Cancellation *cancel, std::string &error) {
  return ArchiveWriter(stamp, sink, cancel, error).write(entries);
}

}  // namespace samna::convert
