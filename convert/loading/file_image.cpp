// SPDX-License-Identifier: BSD-2-Clause
#include "loading/file_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "loading/layered_file.h"

namespace samna::convert {

namespace {

// An image this large lies in pages of 2 MiB where the system gives them on request: a few
// faults instead of one per 4 KiB as the file is read in.
constexpr uint64_t kLargePage = uint64_t{2} << 20;

uint8_t *allocate(uint64_t size) {
  if (size == 0) return nullptr;
  if (size < kLargePage) return static_cast<uint8_t *>(std::malloc(size));
  void *bytes = nullptr;
  if (posix_memalign(&bytes, kLargePage, size) != 0) return nullptr;
  // The whole large pages it begins with; the rest lies in small ones.
  ::madvise(bytes, size / kLargePage * kLargePage, MADV_HUGEPAGE);
  return static_cast<uint8_t *>(bytes);
}

}  // namespace

void FileImage::Release::operator()(uint8_t *bytes) const { std::free(bytes); }

bool FileImage::load(int fd, uint64_t size) {
  const uint64_t wanted = std::min(size, kMostBytes);
  data_.reset(allocate(wanted));
  size_ = 0;
  whole_ = size <= kMostBytes;
  if (wanted > 0 && data_ == nullptr) {
    errno = ENOMEM;
    return false;
  }
  while (size_ < wanted) {
    const ssize_t n = ::pread(fd, data_.get() + size_, wanted - size_, static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      whole_ = true;  // the file ends here now
      break;
    }
    size_ += static_cast<uint64_t>(n);
  }
  return true;
}

ImageFile::ImageFile(BlockFile *inner, const FileImage &image) : self_{layeredOps(inner), layerTag(), inner, &image} {
  self_.ops.read = inner->read != nullptr ? &ImageFile::read : nullptr;
}

// The image answers a read that it holds whole, or one that runs past the end of a file it holds
// whole; the file answers the rest, as it did before there was an image.
int32_t ImageFile::read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  Self &self = *reinterpret_cast<Self *>(file);
  BlockFile *inner = self.inner;
  const std::span<const uint8_t> bytes = self.image->bytes();
  uint32_t at = 0;
  if (inner->tell == nullptr || inner->seek == nullptr || inner->tell(inner, &at) != 0 || at > bytes.size()) {
    return inner->read(inner, buffer, wanted, got);
  }
  const uint64_t held = bytes.size() - at;
  if (held < wanted && !self.image->whole()) return inner->read(inner, buffer, wanted, got);
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(held, wanted));
  if (n > 0) std::memcpy(buffer, bytes.data() + at, n);
  // Where the file's own read would have left it.
  if (inner->seek(inner, VW_SEEK_SET, static_cast<int32_t>(at + n)) != 0) return -1;
  *got = n;
  return 0;
}

}  // namespace samna::convert
