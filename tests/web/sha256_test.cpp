// SPDX-License-Identifier: BSD-2-Clause
// The portable SHA-256 of the web build gives libcrypto's digest: on every input length from 0
// to 1,100 bytes (every padding case, one to many blocks), fed whole and in uneven pieces, and on
// every example document.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/sha256_digest.h"

namespace samna::test {
namespace {

// The one-shot call writes the digest length into size, so the hex string covers 32 bytes for
// SHA-256 and not the whole buffer, which has room for the longest digest.
std::string opensslHex(const std::vector<uint8_t> &bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  return convert::hexDigits(digest, size);
}

// A piece of 0 would never advance the loop, so callers pass at least 1. Empty input skips update
// altogether and tests finish on a fresh object.
std::string portableHex(const std::vector<uint8_t> &bytes, size_t piece) {
  convert::Sha256Digest digest;
  for (size_t at = 0; at < bytes.size(); at += piece)
    digest.update(bytes.data() + at, std::min(piece, bytes.size() - at));
  const auto result = digest.finish();
  return convert::hexDigits(result.data(), result.size());
}

std::vector<uint8_t> patterned(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The shift and xor steps need a non-zero start, since zero would stay zero. The fixed seed
  // gives the same bytes on each run, so a failing length can be repeated.
  uint32_t x = 0x9E3779B9u;
  for (uint8_t &b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

TEST(PortableSha256, EveryLengthUpTo1100Bytes) {
  const std::vector<uint8_t> all = patterned(1100);
  for (size_t n = 0; n <= all.size(); ++n) {
    const std::vector<uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    const std::string expected = opensslHex(bytes);
    // One more than the size makes a single update call and keeps the piece above 0 when n is 0.
    EXPECT_EQ(portableHex(bytes, bytes.size() + 1), expected) << n << " bytes whole";
    // SHA-256 works on 64-byte blocks: 64 ends on the block boundary each time, while 63 and 65
    // drift across it by one byte per call.
    for (size_t piece : {1u, 7u, 63u, 64u, 65u}) {
      EXPECT_EQ(portableHex(bytes, piece), expected) << n << " bytes in pieces of " << piece;
    }
  }
}

// These digests are written out, so this check does not depend on libcrypto.
TEST(PortableSha256, KnownDigests) {
  EXPECT_EQ(portableHex({}, 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string abc = "abc";
  EXPECT_EQ(portableHex(std::vector<uint8_t>(abc.begin(), abc.end()), 1),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PortableSha256, EveryExample) {
  size_t examples = 0;
  for (const auto &entry : std::filesystem::directory_iterator(SAMNA_EXAMPLES)) {
    if (entry.path().extension() != ".sam") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Braces keep this from being parsed as a function declaration; the iterators do not convert
    // to bytes, so the range constructor is chosen.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(portableHex(bytes, 4096), opensslHex(bytes)) << entry.path();
    ++examples;
  }
  // Without a minimum, a folder with no .sam files would pass with nothing compared.
  EXPECT_GE(examples, 5u);
}

}  // namespace
}  // namespace samna::test
