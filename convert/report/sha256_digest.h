// SPDX-License-Identifier: BSD-2-Clause
// SHA-256 (FIPS 180-4) in portable C++, for a build without libcrypto (the web's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace samna::convert {

class Sha256Digest {
 public:
  static constexpr size_t kSize = 32;

  void update(const void *data, size_t size);
  // The digest of everything so far; the object is spent afterwards.
  std::array<uint8_t, kSize> finish();

 private:
  static constexpr size_t kBlock = 64;
  void compress(const uint8_t *block);

  std::array<uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, kBlock> pending_{};
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;  // bytes so far
};

// Bytes as lower-case hex digits.
std::string hexDigits(const uint8_t *bytes, size_t size);

}  // namespace samna::convert
