// SPDX-License-Identifier: BSD-2-Clause
#include "render/zip_package.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace samna::convert {
namespace {

// Builds an archive by letting libzip call back into two kinds of source. A PieceReader feeds it
// the bytes of one entry, and an ArchiveFile takes the archive it writes into a temporary file.
// ZipPackage::write() ties them together: it opens an archive on the file, adds a reader for each
// entry, and closes the archive, which is when libzip reads the entries and writes them out. Only
// then is the file copied to the sink. Libzip holds plain pointers to the sources' objects, so
// these must outlive the archive.
struct ArchiveCloser {
  // Discarding frees the archive without writing it, which is what the early returns of write()
  // need.
  void operator()(zip_t *archive) const { zip_discard(archive); }
};
// Freeing drops one reference; the source itself goes with the last one.
struct SourceFreer {
  void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

std::string zipError(zip_t *archive) { return std::string("zip: ") + zip_strerror(archive); }
std::string zipError(zip_error_t *error) { return std::string("zip: ") + zip_error_strerror(error); }

bool requested(const Cancellation *cancel) { return cancel != nullptr && cancel->requested(); }

// The bytes of an entry, read from its pieces in order for libzip, which stats, opens, reads
// and closes it; a read gives up once the cancellation is requested.
class PieceReader {
 public:
  PieceReader(const std::vector<PartPiece> &pieces, const Cancellation *cancel) : pieces_(pieces), cancel_(cancel) {
    zip_error_init(&error_);
  }
  ~PieceReader() { zip_error_fini(&error_); }
  PieceReader(const PieceReader &) = delete;
  PieceReader &operator=(const PieceReader &) = delete;

  static zip_int64_t callback(void *user, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<PieceReader *>(user)->command(data, length, command);
  }

 private:
  zip_int64_t command(void *data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        // Rewinds, so that a source opened again is read from its first byte.
        piece_ = 0;
        offset_ = 0;
        return 0;
      case ZIP_SOURCE_READ: return read(static_cast<char *>(data), length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: return stat(data, length);
      // Libzip asks for this after a command gave -1; read() and the default case leave their
      // reason in error_ for it.
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        // Seeking is not offered, so an entry is read straight through. The -1 ends the argument
        // list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  uint64_t sizeOf(const PartPiece &piece) const {
    return piece.file != nullptr ? piece.file->size() : piece.memory.size();
  }

  // As libzip's own memory sources state themselves: the size, stored, not encrypted.
  zip_int64_t stat(void *data, zip_uint64_t length) const {
    if (length < sizeof(zip_stat_t)) return -1;
    auto *st = static_cast<zip_stat_t *>(data);
    zip_stat_init(st);
    uint64_t size = 0;
    for (const PartPiece &piece : pieces_) size += sizeOf(piece);
    // Both sizes are the same because this describes the bytes the source hands over, not the
    // finished entry; whether libzip deflates them is set in addEntry().
    st->size = size;
    st->comp_size = size;
    st->comp_method = ZIP_CM_STORE;
    st->encryption_method = ZIP_EM_NONE;
    // Libzip looks only at the fields whose bits are set here.
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    return sizeof(zip_stat_t);
  }

  zip_int64_t read(char *out, zip_uint64_t length) {
    if (requested(cancel_)) {
      zip_error_set(&error_, ZIP_ER_CANCELLED, 0);
      return -1;
    }
    zip_uint64_t done = 0;
    // Fills `out` across piece borders. With pieces of 3 and 5 bytes and a length of 6, the first
    // round takes 3 and moves to the second piece, the next takes 3 more; the following call gives
    // the last 2, and the one after gives 0, the end. An empty piece is stepped over without a
    // read.
    while (done < length && piece_ < pieces_.size()) {
      const PartPiece &piece = pieces_[piece_];
      const uint64_t left = sizeOf(piece) - offset_;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, length - done));
      if (piece.file == nullptr) {
        std::memcpy(out + done, piece.memory.data() + offset_, want);
      } else if (want > 0 && piece.file->readAt(offset_, out + done, want) != static_cast<int64_t>(want)) {
        // A short read is a failure too, since stat() has already announced the piece's full size.
        zip_error_set(&error_, ZIP_ER_READ, errno != 0 ? errno : EIO);
        return -1;
      }
      done += want;
      offset_ += want;
      if (offset_ == sizeOf(piece)) {
        ++piece_;
        offset_ = 0;
      }
    }
    return static_cast<zip_int64_t>(done);
  }

  // Refers to the entry's own vector, so the package's entries must stay put while write() runs.
  const std::vector<PartPiece> &pieces_;
  const Cancellation *cancel_;
  size_t piece_ = 0;
  uint64_t offset_ = 0;  // within pieces_[piece_]
  zip_error_t error_;
};

// The archive libzip writes, in a temporary file: a source it can read, write and seek in.
class ArchiveFile {
 public:
  explicit ArchiveFile(TempFile &file) : file_(file) { zip_error_init(&error_); }
  ~ArchiveFile() { zip_error_fini(&error_); }
  ArchiveFile(const ArchiveFile &) = delete;
  ArchiveFile &operator=(const ArchiveFile &) = delete;

  static zip_int64_t callback(void *user, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ArchiveFile *>(user)->command(data, length, command);
  }

 private:
  zip_int64_t command(void *data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN: readAt_ = 0; return 0;
      case ZIP_SOURCE_READ: return read(static_cast<char *>(data), length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: return stat(data, length);
      case ZIP_SOURCE_SEEK: return seek(readAt_, data, length);
      case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(readAt_);
      // All three come down to an empty file: write() starts from a fresh one, so a rollback has
      // no earlier archive to bring back.
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE: writeAt_ = 0; return file_.clear() ? 0 : failed(ZIP_ER_WRITE);
      case ZIP_SOURCE_WRITE: return write(static_cast<const char *>(data), length);
      case ZIP_SOURCE_SEEK_WRITE: return seek(writeAt_, data, length);
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(writeAt_);
      // The bytes went straight into the file as they were written, so nothing is left to do.
      case ZIP_SOURCE_COMMIT_WRITE: return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE,
            ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t failed(int code) {
    zip_error_set(&error_, code, errno);
    return -1;
  }

  zip_int64_t stat(void *data, zip_uint64_t length) const {
    if (length < sizeof(zip_stat_t)) return -1;
    auto *st = static_cast<zip_stat_t *>(data);
    zip_stat_init(st);
    st->size = file_.size();
    st->valid = ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }

  zip_int64_t seek(uint64_t &position, void *data, zip_uint64_t length) {
    // Libzip's helper unpacks the offset and its origin from `data`, and refuses a target outside
    // the file, setting error_. At a size of 250, -50 from the end gives 200. On failure
    // `position` keeps its value.
    const zip_int64_t to = zip_source_seek_compute_offset(position, file_.size(), data, length, &error_);
    if (to < 0) return -1;
    position = static_cast<uint64_t>(to);
    return 0;
  }

  zip_int64_t read(char *out, zip_uint64_t length) {
    const int64_t n = file_.readAt(readAt_, out, static_cast<size_t>(length));
    if (n < 0) return failed(ZIP_ER_READ);
    // Advances by what was read, which may be less than `length`; 0 tells libzip the file has
    // ended.
    readAt_ += static_cast<uint64_t>(n);
    return n;
  }

  zip_int64_t write(const char *data, zip_uint64_t length) {
    // Writes land at writeAt_, not at the end: libzip seeks back to complete an entry's header
    // once its data is written, and the file keeps its length then.
    if (!file_.writeAt(writeAt_, std::string_view(data, static_cast<size_t>(length)))) return failed(ZIP_ER_WRITE);
    writeAt_ += length;
    return static_cast<zip_int64_t>(length);
  }

  TempFile &file_;
  // Reading and writing keep separate positions, as libzip seeks and asks for each on its own.
  uint64_t readAt_ = 0;
  uint64_t writeAt_ = 0;
  zip_error_t error_;
};

bool addEntry(zip_t *archive, const std::string &name, PieceReader &reader, ZipPackage::Method method,
              DosDateTime stamp) {
  zip_source_t *source = zip_source_function(archive, PieceReader::callback, &reader);
  if (source == nullptr) return false;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A source belongs to the archive only once zip_file_add() succeeds; until then it has to be
    // freed here.
    zip_source_free(source);
    return false;
  }
  const auto i = static_cast<zip_uint64_t>(index);
  const zip_int32_t compression = method == ZipPackage::Method::kStored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  // Compression level 0 means libzip's default. Without a stamp of its own an entry would get the
  // current time, and the output would differ from run to run. If a step fails, the entry stays in
  // the archive, which the caller then discards.
  return zip_set_file_compression(archive, i, compression, 0) == 0 &&
         zip_file_set_dostime(archive, i, stamp.time, stamp.date, 0) == 0 &&
         zip_file_extra_field_delete(archive, i, ZIP_EXTRA_FIELD_ALL, ZIP_FL_CENTRAL | ZIP_FL_LOCAL) == 0;
}

}  // namespace

void ZipPackage::add(std::string name, std::vector<PartPiece> pieces, Method method) {
  entries_.push_back({std::move(name), std::move(pieces), method});
}

bool ZipPackage::write(DosDateTime stamp, Sink &sink, const Cancellation *cancel, std::string &error) {
  // Set ahead for the libzip failures below, which return without touching it; the other outcomes
  // overwrite it.
  status_ = SAMNA_ERROR_MEMORY;
  // The order of these locals matters: they are destroyed in reverse, so the archive goes first,
  // then the kept source, the readers, the target and the file they use.
  TempFile file;
  if (!file.open()) {
    status_ = SAMNA_ERROR_OUTPUT;
    error = file.error();
    return false;
  }
  ArchiveFile target(file);
  // Held by pointer so that a reader keeps its address when the vector grows; libzip has that
  // address.
  std::vector<std::unique_ptr<PieceReader>> readers;
  zip_error_t failure;
  zip_error_init(&failure);
  Source kept(zip_source_function_create(ArchiveFile::callback, &target, &failure));
  if (kept == nullptr) {
    error = zipError(&failure);
    zip_error_fini(&failure);
    return false;
  }
  // The archive frees its source when it goes; the package keeps a reference of its own.
  zip_source_keep(kept.get());
  // On success the archive takes over one of the two references, and `kept` holds the other.
  Archive archive(zip_open_from_source(kept.get(), ZIP_TRUNCATE, &failure));
  if (archive == nullptr) {
    // Without an archive, the reference meant for it is still ours; `kept` drops the other on
    // return.
    zip_source_free(kept.get());
    error = zipError(&failure);
    zip_error_fini(&failure);
    return false;
  }
  zip_error_fini(&failure);
  for (const Entry &e : entries_) {
    readers.push_back(std::make_unique<PieceReader>(e.pieces, cancel));
    if (!addEntry(archive.get(), e.name, *readers.back(), e.method, stamp)) {
      error = zipError(archive.get());
      return false;
    }
  }
  // A closed archive is freed by its close; one that failed to close is still ours to discard.
  const bool closed = zip_close(archive.get()) == 0;
  if (closed) static_cast<void>(archive.release());
  // Asked before `closed`, because a cancelled read makes the close fail and would otherwise be
  // reported as a libzip error.
  if (requested(cancel)) {
    status_ = SAMNA_ERROR_CANCELLED;
    error = "cancelled";
    return false;
  }
  if (!closed) {
    // The target file's message survives a rollback, as clear() does not reset it, so it tells a
    // failure of that file from one of libzip's own.
    if (!file.error().empty()) status_ = SAMNA_ERROR_OUTPUT;
    error = file.error().empty() ? zipError(archive.get()) : file.error();
    return false;
  }
  if (file.copyTo(sink, cancel)) {
    status_ = SAMNA_OK;
    return true;
  }
  // copyTo() gives false for a cancellation and a failed read alike, so the cancellation is asked
  // again to choose the status.
  status_ = requested(cancel) ? SAMNA_ERROR_CANCELLED : SAMNA_ERROR_OUTPUT;
  error = file.error();
  return false;
}

}  // namespace samna::convert
