// SPDX-License-Identifier: BSD-2-Clause
// A buffered sink over the caller's write callback: renderers write small pieces, the callback
// sees large ones. It counts the bytes and hashes them (SHA-256) on the way out: given a side
// thread, each full buffer is hashed there while the renderer fills a second one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "samna/convert.h"

namespace samna::convert {

class Sha256;
class SideThread;

class Sink {
 public:
  Sink(samna_write_fn write, void *user);
  ~Sink();
  Sink(const Sink &) = delete;
  Sink &operator=(const Sink &) = delete;

  void put(std::string_view bytes) {
    if (bytes.size() <= kCapacity - used_) {
      bytes.copy(buffer_ + used_, bytes.size());
      used_ += bytes.size();
    } else {
      putSlow(bytes);
    }
  }
  void put(char c) {
    if (used_ == kCapacity) makeRoom();
    buffer_[used_++] = c;
  }
  // A Unicode scalar value as UTF-8.
  void putUtf8(char32_t c) {
    if (c < 0x80 && used_ < kCapacity) {
      buffer_[used_++] = static_cast<char>(c);
    } else {
      putUtf8Slow(c);
    }
  }
  // A character's UTF-8 bytes, `size` of at most 4 at `bytes`, which holds 4.
  void putUtf8Bytes(const char (&bytes)[4], size_t size) {
    if (kCapacity - used_ >= sizeof bytes) {
      std::memcpy(buffer_ + used_, bytes, sizeof bytes);
      used_ += size;
    } else {
      putAtEnd(bytes, size);
    }
  }
  void putNumber(int64_t n);

  // For a renderer that writes many small pieces: the buffer's free bytes, written at next()
  // and then counted by wrote(n), n no more than room(). Buffered as put() buffers them.
  size_t room() const { return kCapacity - used_; }
  char *next() { return buffer_ + used_; }
  void wrote(size_t n) { used_ += n; }

  // Full buffers are hashed on `side` from here on; false (and nothing changes) without memory
  // for the second buffer.
  bool hashBeside(SideThread &side);
  // Nothing is hashed: sha256() gives kHashLeftToCaller, for a caller that hashes the output
  // itself when it needs to.
  void leaveHashToCaller() { hashLeft_ = true; }

  // From here on, the last byte put stays in the buffer when the rest is handed on to make room,
  // so that unput() can take it back.
  void keepLastByte() { keep_ = 1; }
  // Takes back the last byte put, while keepLastByte() keeps it in the buffer.
  void unput() {
    if (used_ > 0) --used_;
  }

  // Hands everything buffered to the callback; false once any write has failed.
  bool flush();
  bool failed() const { return failed_; }
  uint64_t bytes() const { return total_; }
  // The SHA-256 of everything written, in hex; call after the last flush.
  std::string sha256();

 private:
  static constexpr size_t kCapacity = 1u << 16;
  void putSlow(std::string_view bytes);
  // Hands the buffer on, but for the byte keepLastByte() keeps.
  void makeRoom();
  // Hashes and writes what is buffered, the hash beside when `beside` and there is a side thread.
  bool hand(bool beside);

  // The hash of a buffer handed on, on the side thread.
  struct Hashing {
    Sha256 *hash = nullptr;
    const char *bytes = nullptr;
    size_t size = 0;
  };
  static void hashOnSide(void *hashing);
  [[gnu::noinline]] void putAtEnd(const char *bytes, size_t size);
  void putUtf8Slow(char32_t c);

  samna_write_fn write_;
  void *user_;
  char *buffer_ = own_;  // the buffer being filled: own_, or spare_ while own_ is hashed
  char own_[kCapacity];
  std::unique_ptr<char[]> spare_;
  SideThread *side_ = nullptr;
  Hashing hashing_;        // of the buffer last handed on
  uint64_t lastHash_ = 0;  // its job on side_, 0 for none
  size_t used_ = 0;
  size_t keep_ = 0;  // bytes kept back when making room
  uint64_t total_ = 0;
  bool failed_ = false;
  Sha256 *hash_;
  bool hashLeft_ = false;
};

}  // namespace samna::convert
