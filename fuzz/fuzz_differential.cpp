// SPDX-License-Identifier: BSD-2-Clause
// The library's reader against the reference that takes every byte on its own, over a document
// taken from the input and a host that the input describes: the two traces (every output call
// with its arguments and the state it finds, every host file operation, every result and the
// state after every routine) must be the same.
//
// Input: the same as fuzz_document's, so that its seeds and corpus serve here too: an 8-byte
// host script, then the document file. Script byte 0: bit 0 every output routine installed (else
// SoChar and SoBreak only), bits 1-2 answer 1 to every n-th paragraph break (0: never), bit 3
// positions recorded and restored; bytes 1-2: reads deliver at most 1 + this modulo 2048 bytes
// (0: what is asked); byte 3: every (this modulo 8)-th tell fails (0: none).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comparison.h"
#include "input/charfile.h"
#include "reference.h"

namespace {

constexpr size_t kScriptBytes = 8;
constexpr uint32_t kMaxReadCalls = 20000;

samna::reference::HostBehaviour hostOf(const uint8_t *script) {
  samna::reference::HostBehaviour host;
  host.everyRoutine = (script[0] & 1) != 0;
  host.stopEvery = (script[0] >> 1) & 3;
  host.restores = (script[0] & 8) != 0;
  const uint32_t size = script[1] | script[2] << 8;
  host.readSize = size == 0 ? 0 : 1 + size % kCharBufferSize;
  host.failTellEvery = script[3] % 8;
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t script[kScriptBytes] = {};
  const size_t scriptSize = size < kScriptBytes ? size : kScriptBytes;
  for (size_t i = 0; i < scriptSize; ++i) script[i] = data[i];
  const std::vector<uint8_t> file(data + scriptSize, data + size);
  const samna::reference::HostBehaviour host = hostOf(script);

  const std::string expected = samna::reference::trace(file, host, &samna::reference::streamRead, kMaxReadCalls);
  const std::string actual = samna::reference::trace(file, host, &VwStreamRead, kMaxReadCalls);
  if (expected != actual) {
    std::fprintf(stderr, "fuzz_differential: the reader parts from the reference\n%s",
                 samna::reference::difference(expected, actual).c_str());
    std::abort();
  }
  return 0;
}
