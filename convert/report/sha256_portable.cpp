// SPDX-License-Identifier: BSD-2-Clause
// SHA-256 through the portable digest, for a build without libcrypto.
#include <new>

#include "report/sha256.h"
#include "report/sha256_digest.h"

namespace samna::convert {

Sha256::Sha256() : context_(new (std::nothrow) Sha256Digest) {}

Sha256::~Sha256() { delete static_cast<Sha256Digest *>(context_); }

void Sha256::update(const void *data, size_t size) {
  if (context_ != nullptr && !done_) static_cast<Sha256Digest *>(context_)->update(data, size);
}

std::string Sha256::hex() {
  if (done_ || context_ == nullptr) return digest_;
  const auto digest = static_cast<Sha256Digest *>(context_)->finish();
  digest_ = hexDigits(digest.data(), digest.size());
  done_ = true;
  return digest_;
}

}  // namespace samna::convert
