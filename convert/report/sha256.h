// SPDX-License-Identifier: BSD-2-Clause
// SHA-256 for the report's hashes of inputs and outputs: through libcrypto (sha256.cpp) or, in a
// build without it (SAMNA_PORTABLE_SHA256, the web's), the portable digest (sha256_portable.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace samna::convert {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;

  void update(const void *data, size_t size);
  // The digest of everything so far, as 64 lower-case hex digits; ends the hash.
  std::string hex();

 private:
  void *context_;  // EVP_MD_CTX, or Sha256Digest
  bool done_ = false;
  std::string digest_;
};

// The hash a result carries where a converter was told to leave hashing to its caller (see
// samna_converter::hashes): it stands where the digest would, and is never a digest.
inline constexpr const char *kHashLeftToCaller = "left-to-caller";

// The SHA-256 of a file's bytes read through `fd` with pread; empty when it cannot be read.
std::string sha256OfFile(int fd, uint64_t *size);

}  // namespace samna::convert
