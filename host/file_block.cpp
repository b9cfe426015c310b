// SPDX-License-Identifier: BSD-2-Clause
// A BlockFile over an ordinary file: reads with pread at a position of its own, so that the
// file offset of the descriptor never matters.
#include "samna_host/file_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace samna::host {
namespace {

// Serves BlockFile calls from a POSIX descriptor. The open functions end in adoptFileBlock, which
// builds a FileBlock, fills its table of callbacks and hands out the address of that table.
// Callbacks that receive a BlockFile turn it back into the FileBlock through asFileBlock and fail
// when the tag does not match. Reads and seeks share the position field, and closing the block
// releases the descriptor, the path and the block together.
constexpr int32_t kOk = 0;
constexpr int32_t kError = -1;

struct FileBlock {
  BlockFile ops;  // first, so that a BlockFile pointer is a FileBlock pointer
  const void *tag;
  int fd;
  uint64_t position;
  char *path;  // owned
};

// The cast in asFileBlock relies on this: only in a standard-layout struct does a pointer to the
// first member convert to the struct and back.
static_assert(std::is_standard_layout_v<FileBlock>);

// Marks the BlockFiles of this library, so that kind 9 never takes another host's file for ours.
constexpr char kTag = 0;

// The tag is matched by address, not by value. Null gives null.
FileBlock *asFileBlock(BlockFile *file) {
  auto *block = reinterpret_cast<FileBlock *>(file);
  return block != nullptr && block->tag == &kTag ? block : nullptr;
}

int32_t closeBlock(BlockFile *file) {
  FileBlock *block = asFileBlock(file);
  if (block == nullptr) return kError;
  ::close(block->fd);
  delete[] block->path;
  delete block;
  return kOk;
}

// End of file is a success with a short count. With 700 bytes, position 512 and 512 wanted, the
// first pread gives 188, the next gives 0, and the call returns kOk with *got = 188. After an
// error, *got and the position still count the bytes already read.
int32_t readBlock(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  FileBlock *block = asFileBlock(file);
  *got = 0;
  if (block == nullptr) return kError;
  auto *out = static_cast<uint8_t *>(buffer);
  while (*got < wanted) {
    const ssize_t n = ::pread(block->fd, out + *got, wanted - *got, static_cast<off_t>(block->position));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kError;
    if (n == 0) break;
    *got += static_cast<uint32_t>(n);
    block->position += static_cast<uint64_t>(n);
  }
  return kOk;
}

bool fileSize(int fd, uint64_t *size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

int32_t seekBlock(BlockFile *file, uint32_t whence, int32_t offset) {
  FileBlock *block = asFileBlock(file);
  if (block == nullptr) return kError;
  int64_t origin = 0;
  if (whence == VW_SEEK_CUR) {
    origin = static_cast<int64_t>(block->position);
  } else if (whence == VW_SEEK_END) {
    uint64_t size = 0;
    if (!fileSize(block->fd, &size)) return kError;
    origin = static_cast<int64_t>(size);
  } else if (whence == VW_SEEK_SET) {
    // An absolute offset is a 32-bit unsigned position.
    block->position = static_cast<uint32_t>(offset);
    return kOk;
  } else {
    return kError;
  }
  // Summed in 64 bits, with a signed offset: from the end of a 1000-byte file, -24 gives 976. A
  // target past the end is accepted, and a refused one leaves the position as it was.
  const int64_t target = origin + offset;
  if (target < 0) return kError;
  block->position = static_cast<uint64_t>(target);
  return kOk;
}

int32_t tellBlock(BlockFile *file, uint32_t *position) {
  FileBlock *block = asFileBlock(file);
  // Reads and relative seeks can carry the position past 32 bits; that is reported as an error
  // rather than cut to a wrong offset.
  if (block == nullptr || block->position > UINT32_MAX) return kError;
  *position = static_cast<uint32_t>(block->position);
  return kOk;
}

// Keeps the slash, so "docs/a" gives "docs/". A path without one gives an empty folder, and the
// related name is then resolved against the working directory.
std::string folderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A base name for kind 9: a plain file name, never a way out of the related file's folder.
bool isPlainName(const char *name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strchr(name, '/') == nullptr;
}

int32_t openBlock(BlockFile **opened, int32_t kind, const void *what, int32_t /*one*/) {
  std::string path;
  if (kind == VW_OPEN_BY_NAME) {
    path = static_cast<const char *>(what);
  } else if (kind == VW_OPEN_RELATED) {
    const auto *request = static_cast<const RelatedSpec *>(what);
    const FileBlock *related = asFileBlock(request->related);
    // The terminator must be found inside the fixed array before isPlainName runs string functions
    // on it.
    if (related == nullptr || std::memchr(request->name, '\0', sizeof request->name) == nullptr ||
        !isPlainName(request->name)) {
      return kError;
    }
    path = folderOf(related->path) + request->name;
  } else {
    return kError;
  }
  BlockFile *file = openFileBlock(path);
  if (file == nullptr) return kError;
  *opened = file;
  return kOk;
}

}  // namespace

BlockFile *openFileBlock(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return adoptFileBlock(fd, path);
}

// Takes ownership of fd even on failure: every path that returns null has closed it.
BlockFile *adoptFileBlock(int fd, const std::string &path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto *block = new (std::nothrow) FileBlock{};
  char *copy = new (std::nothrow) char[path.size() + 1];
  // Either allocation may have succeeded alone; deleting the null one does nothing.
  if (block == nullptr || copy == nullptr) {
    delete block;
    delete[] copy;
    ::close(fd);
    return nullptr;
  }
  std::memcpy(copy, path.c_str(), path.size() + 1);
  block->ops.close = closeBlock;
  block->ops.read = readBlock;
  block->ops.seek = seekBlock;
  block->ops.tell = tellBlock;
  block->ops.open = openBlock;
  block->tag = &kTag;
  block->fd = fd;
  block->position = 0;
  block->path = copy;
  return &block->ops;
}

int32_t fileBlockOpen(BlockFile **opened, int32_t kind, const void *what, int32_t one) {
  return openBlock(opened, kind, what, one);
}

std::string fileBlockPath(const BlockFile *file) {
  const FileBlock *block = asFileBlock(const_cast<BlockFile *>(file));
  return block != nullptr ? block->path : std::string();
}

}  // namespace samna::host
