#include "render/zip_package.h"

#include <zip.h>

#include <memory>

namespace samna::convert {
namespace {

constexpr size_t kReadChunk = 1u << 16;

struct ArchiveCloser {
  void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct SourceFreer {
  void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

std::string zipError(zip_t *archive) { return std::string("zip: ") + zip_strerror(archive); }

// A source reading the pieces where they lie, without copying them.
zip_source_t *piecesSource(zip_t *archive, const std::vector<std::string_view> &pieces) {
  std::vector<zip_buffer_fragment_t> fragments;
  fragments.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    // libzip reads a fragment it does not own and never writes to it.
    fragments.push_back({reinterpret_cast<zip_uint8_t *>(const_cast<char *>(piece.data())), piece.size()});
  }
  return zip_source_buffer_fragment(archive, fragments.data(), fragments.size(), 0);
}

bool addEntry(zip_t *archive, const std::string &name, const std::vector<std::string_view> &pieces,
              ZipPackage::Method method, DosDateTime stamp) {
  zip_source_t *source = piecesSource(archive, pieces);
  if (source == nullptr) return false;
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto i = static_cast<zip_uint64_t>(index);
  const zip_int32_t compression = method == ZipPackage::Method::kStored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  return zip_set_file_compression(archive, i, compression, 0) == 0 &&
         zip_file_set_dostime(archive, i, stamp.time, stamp.date, 0) == 0 &&
         zip_file_extra_field_delete(archive, i, ZIP_EXTRA_FIELD_ALL, ZIP_FL_CENTRAL | ZIP_FL_LOCAL) == 0;
}

// Hands the finished archive in `source` to the sink.
bool copyOut(zip_source_t *source, Sink &sink, std::string &error) {
  if (zip_source_open(source) != 0) {
    error = std::string("zip: ") + zip_error_strerror(zip_source_error(source));
    return false;
  }
  char chunk[kReadChunk];
  zip_int64_t got = 0;
  while ((got = zip_source_read(source, chunk, sizeof chunk)) > 0) {
    sink.put(std::string_view(chunk, static_cast<size_t>(got)));
  }
  zip_source_close(source);
  if (got < 0) error = std::string("zip: ") + zip_error_strerror(zip_source_error(source));
  return got == 0;
}

}  // namespace

void ZipPackage::add(std::string name, std::vector<std::string_view> pieces, Method method) {
  entries_.push_back({std::move(name), std::move(pieces), method});
}

bool ZipPackage::write(DosDateTime stamp, Sink &sink, std::string &error) const {
  zip_error_t failure;
  zip_error_init(&failure);
  Source target(zip_source_buffer_create(nullptr, 0, 0, &failure));
  if (target == nullptr) {
    error = std::string("zip: ") + zip_error_strerror(&failure);
    zip_error_fini(&failure);
    return false;
  }
  // The archive frees its source when closed; the package keeps it to read the bytes back.
  zip_source_keep(target.get());
  Archive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &failure));
  if (archive == nullptr) {
    zip_source_free(target.get());
    error = std::string("zip: ") + zip_error_strerror(&failure);
    zip_error_fini(&failure);
    return false;
  }
  zip_error_fini(&failure);
  for (const Entry &e : entries_) {
    if (!addEntry(archive.get(), e.name, e.pieces, e.method, stamp)) {
      error = zipError(archive.get());
      return false;
    }
  }
  if (zip_close(archive.get()) != 0) {
    error = zipError(archive.get());
    return false;
  }
  archive.release();
  return copyOut(target.get(), sink, error);
}

}  // namespace samna::convert
