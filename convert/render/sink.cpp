#include "render/sink.h"

#include <charconv>

#include "report/sha256.h"

namespace samna::convert {

Sink::Sink(samna_write_fn write, void *user) : write_(write), user_(user), hash_(new Sha256) {}

Sink::~Sink() { delete hash_; }

void Sink::putSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kCapacity) flush();
    const size_t n = std::min(bytes.size(), kCapacity - used_);
    bytes.copy(buffer_ + used_, n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void Sink::putUtf8Slow(char32_t c) {
  // What is no Unicode scalar value cannot be written as UTF-8.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = U'\uFFFD';
  char bytes[4];
  size_t n = 0;
  if (c < 0x80) {
    bytes[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  put(std::string_view(bytes, n));
}

void Sink::putNumber(int64_t n) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  put(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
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
