// SPDX-License-Identifier: BSD-2-Clause
#include "render/sink.h"

#include <charconv>
#include <new>

#include "loading/side_thread.h"
#include "render/utf8.h"
#include "report/sha256.h"

namespace samna::convert {

Sink::Sink(samna_write_fn write, void *user) : write_(write), user_(user), hash_(new Sha256) {}

Sink::~Sink() {
  if (side_ != nullptr) side_->waitFor(lastHash_);
  delete hash_;
}

bool Sink::hashBeside(SideThread &side) {
  spare_.reset(new (std::nothrow) char[kCapacity]);
  if (spare_ == nullptr) return false;
  side_ = &side;
  return true;
}

void Sink::hashOnSide(void *hashing) {
  const Hashing &h = *static_cast<const Hashing *>(hashing);
  h.hash->update(h.bytes, h.size);
}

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
  hand(true);
  if (kept != 0) buffer_[used_++] = last;
}

bool Sink::flush() { return hand(false); }

// Beside, the full buffer is hashed on the side thread while the other one fills; the last one,
// which the caller waits for anyway, is hashed here, after the ones before it.
bool Sink::hand(bool beside) {
  if (used_ == 0 || failed_) {
    used_ = 0;
    return !failed_;
  }
  if (side_ != nullptr) side_->waitFor(lastHash_);
  lastHash_ = 0;
  if (beside && side_ != nullptr) {
    hashing_ = {hash_, buffer_, used_};
    lastHash_ = side_->post({&Sink::hashOnSide, &hashing_});
  }
  if (lastHash_ == 0 && !hashLeft_) hash_->update(buffer_, used_);
  total_ += used_;
  if (write_ == nullptr || write_(user_, buffer_, used_) != 0) failed_ = true;
  used_ = 0;
  // The buffer being hashed is not written to until its hash is done.
  if (lastHash_ != 0) buffer_ = buffer_ == own_ ? spare_.get() : own_;
  return !failed_;
}

std::string Sink::sha256() {
  if (side_ != nullptr) side_->waitFor(lastHash_);
  lastHash_ = 0;
  return hashLeft_ ? std::string(kHashLeftToCaller) : hash_->hex();
}

}  // namespace samna::convert
