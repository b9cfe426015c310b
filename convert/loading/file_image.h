// SPDX-License-Identifier: BSD-2-Clause
// The part of a document's file that holds its blocks, read into memory once: every data block
// a chain can name (block numbers stop at 32767) lies within the file's first 16 MiB. The
// structural walk and the filter both read from the image; what lies beyond it (IndexBlocks of
// far IndexPages, the bytes read on past a page's last block, a tail) they read from the file.
// Copied with pread, never mapped: a file cut short under a mapping would end the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "samna/samna.h"

namespace samna::convert {

class FileImage {
 public:
  // 32768 blocks of 512 bytes: the end of block 32767, the last a chain can name.
  static constexpr uint64_t kMostBytes = uint64_t{32768} * 512;

  FileImage() = default;
  FileImage(const FileImage &) = delete;
  FileImage &operator=(const FileImage &) = delete;

  // Reads the first min(size, kMostBytes) bytes of `fd`, a file of `size` bytes, with pread;
  // false with errno set when a read fails or memory runs out. A file that has become shorter
  // gives what it still holds, and the image then holds the whole file.
  bool load(int fd, uint64_t size);

  std::span<const uint8_t> bytes() const { return {data_.get(), static_cast<size_t>(size_)}; }
  // True when the image holds every byte of the file: a read past its end finds the file's end.
  bool whole() const { return whole_; }

 private:
  struct Release {
    void operator()(uint8_t *bytes) const;
  };
  std::unique_ptr<uint8_t, Release> data_;
  uint64_t size_ = 0;
  bool whole_ = false;
};

// A BlockFile that answers reads from `image` where it holds the bytes and passes the rest on
// to `inner`, whose position it keeps: as loading/layered_file.h describes, seeks, tells and
// opens go to `inner`. A read answered from the image gives what the file's own read would have
// given, and leaves `inner` where that read would have. Does not own `inner` or `image`.
class ImageFile {
 public:
  ImageFile(BlockFile *inner, const FileImage &image);
  ImageFile(const ImageFile &) = delete;
  ImageFile &operator=(const ImageFile &) = delete;
  BlockFile *file() { return &self_.ops; }

 private:
  struct Self {
    BlockFile ops;  // first, so that a BlockFile pointer is a Self pointer
    const void *tag;
    BlockFile *inner;
    const FileImage *image;
  };
  static int32_t read(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
  Self self_;
};

}  // namespace samna::convert
