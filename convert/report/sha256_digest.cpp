// SPDX-License-Identifier: BSD-2-Clause
#include "report/sha256_digest.h"

#include <algorithm>
#include <cstring>

namespace samna::convert {
namespace {

// One word for each of the 64 rounds, added to the schedule word of the same index.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31, since a shift by 32 is undefined.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

uint32_t bigEndian32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

}  // namespace

// One round, with the roles of the eight words rotated by the caller instead of the words moved:
// d and h are the two that change.
inline void round(uint32_t a, uint32_t b, uint32_t c, uint32_t &d, uint32_t e, uint32_t f, uint32_t g, uint32_t &h,
                  uint32_t kw) {
  // (e & f) ^ (~e & g) takes each bit from f where e has a 1 and from g where it has a 0.
  const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kw;
  // The last term is the majority of a, b and c, bit by bit.
  const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
  d += t1;
  h = t1 + t2;
}

// Reads exactly 64 bytes from `block` and folds them into `state_`.
void Sha256Digest::compress(const uint8_t *block) {
  std::array<uint32_t, 64> w;
  for (size_t i = 0; i < 16; ++i) w[i] = bigEndian32(block + 4 * i);
  // The 16 words of the block are stretched to 64, each new one drawn from four earlier ones.
  for (size_t i = 16; i < 64; ++i) {
    const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (size_t i = 0; i < 64; i += 8) {
    round(a, b, c, d, e, f, g, h, kRound[i] + w[i]);
    // The round before left the new first word in h and the new fifth in d, so h is now passed as
    // a, and d as e. After eight rounds each name is back in its own role.
    round(h, a, b, c, d, e, f, g, kRound[i + 1] + w[i + 1]);
    round(g, h, a, b, c, d, e, f, kRound[i + 2] + w[i + 2]);
    round(f, g, h, a, b, c, d, e, kRound[i + 3] + w[i + 3]);
    round(e, f, g, h, a, b, c, d, kRound[i + 4] + w[i + 4]);
    round(d, e, f, g, h, a, b, c, kRound[i + 5] + w[i + 5]);
    round(c, d, e, f, g, h, a, b, kRound[i + 6] + w[i + 6]);
    round(b, c, d, e, f, g, h, a, kRound[i + 7] + w[i + 7]);
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

// Tops up a partial block first, then compresses whole blocks straight from the input and keeps
// the rest. With 10 bytes pending, 130 more give 54 to fill the block, 64 compressed directly and
// 12 left pending.
void Sha256Digest::update(const void *data, size_t size) {
  const auto *bytes = static_cast<const uint8_t *>(data);
  length_ += size;
  if (pendingSize_ > 0) {
    const size_t take = std::min(size, kBlock - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes, take);
    pendingSize_ += take;
    bytes += take;
    size -= take;
    // Has to return here: the last line of the method would otherwise reset the count of pending
    // bytes to 0.
    if (pendingSize_ < kBlock) return;
    compress(pending_.data());
    pendingSize_ = 0;
  }
  for (; size >= kBlock; bytes += kBlock, size -= kBlock) compress(bytes);
  if (size > 0) std::memcpy(pending_.data(), bytes, size);
  pendingSize_ = size;
}

std::array<uint8_t, Sha256Digest::kSize> Sha256Digest::finish() {
  // Taken before padding, because update() adds the padding to `length_` as well.
  const uint64_t bits = length_ * 8;
  static constexpr uint8_t kPad[kBlock] = {0x80};
  // The 0x80 byte and zeros up to 56 bytes into a block, then the length in bits.
  const size_t padding = pendingSize_ < 56 ? 56 - pendingSize_ : 120 - pendingSize_;
  // With 3 bytes pending the padding is 53; with 60 it is 60, running into a second block. It is
  // never more than 64, the size of kPad.
  update(kPad, padding);
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  // These eight bytes complete the block, so the last compression happens inside this call.
  update(lengthBytes, sizeof lengthBytes);
  std::array<uint8_t, kSize> digest;
  for (size_t i = 0; i < 8; ++i) {
    // Each state word goes out with its highest byte first.
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return digest;
}

// Two digits per byte, the high half first, so a leading zero is kept: 0x0A gives "0a".
std::string hexDigits(const uint8_t *bytes, size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (size_t i = 0; i < size; ++i) {
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 0xF];
  }
  return hex;
}

}  // namespace samna::convert
