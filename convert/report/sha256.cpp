// SPDX-License-Identifier: BSD-2-Clause
// SHA-256 through libcrypto.
#include "report/sha256.h"

#include <openssl/evp.h>

namespace samna::convert {

// The context stays null if it cannot be allocated; update() then does nothing and hex() returns
// an empty string.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ != nullptr) EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(context_), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context_)); }

void Sha256::update(const void *data, size_t size) {
  // Data that arrives after hex() is ignored, as the digest is already final.
  if (context_ != nullptr && !done_) EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context_), data, size);
}

std::string Sha256::hex() {
  // The context can be finalised only once, so later calls return the digest kept from the first.
  if (done_ || context_ == nullptr) return digest_;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(context_), digest, &size);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < size; ++i) {
    digest_ += kHex[digest[i] >> 4];
    digest_ += kHex[digest[i] & 0xF];
  }
  done_ = true;
  return digest_;
}

}  // namespace samna::convert
