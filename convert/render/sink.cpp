// SPDX-License-Identifier: BSD-2-Clause
#include "render/sink.h"

#include <charconv>

#include "render/utf8.h"
#include "report/sha256.h"

namespace samna::convert {

Sink::Sink(samna_write_fn write, void *user) : write_(write), user_(user), hash_(new Sha256) {}

Sink::~Sink() { delete hash_; }

void Sink::putSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kCapacity) makeRoom();
    const size_t n = std::min(bytes.size(), kCapacity - used_);
    bytes.copy(buffer_ + used_, n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void Sink::putAtEnd(const char *bytes, size_t size) { putSlow(std::string_view(bytes, size)); }

void Sink::putUtf8Slow(char32_t c) {
  // What is no Unicode scalar value cannot be written as UTF-8.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = U'\uFFFD';
  char bytes[4];
  put(std::string_view(bytes, static_cast<size_t>(encodeUtf8(bytes, c) - bytes)));
}

void Sink::putNumber(int64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  put(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
}

void Sink::makeRoom() {
  const size_t kept = std::min(keep_, used_);
  char last = kept != 0 ? buffer_[used_ - 1] : '\0';
  used_ -= kept;
  flush();
  if (kept != 0) buffer_[used_++] = last;
}

bool Sink::flush() {
  if (used_ == 0 || failed_) {
    used_ = 0;
    return !failed_;
  }
  hash_->update(buffer_, used_);
  total_ += used_;
  if (write_ == nullptr || write_(user_, buffer_, used_) != 0) failed_ = true;
  used_ = 0;
  return !failed_;
}

std::string Sink::sha256() { return hash_->hex(); }

}  // namespace samna::convert
