// SPDX-License-Identifier: BSD-2-Clause
// One document opened through the filter as a host opens it: a MemoryFile over the bytes, a
// context from VwAllocProc, the checking host installed, then open and section.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "checking_host.h"
#include "input/charfile.h"
#include "interface/samproc.h"
#include "samna_host/memory_block.h"

namespace samna::fuzz {

using Save = std::array<uint8_t, kSaveSize>;

class Session {
 public:
  // `setup` prepares the host's file before anything reads from it.
  Session(std::vector<uint8_t> bytes, bool withBreak, const std::function<void(host::MemoryFile &)> &setup = nullptr)
      : memory(std::move(bytes)), host(withBreak) {
    if (setup) setup(memory);
    context = VwAllocProc();
    SAMNA_FUZZ_CHECK(context != nullptr);
    VwLocalUp(memory.file(), &charFile, context);
    SAMNA_FUZZ_CHECK(charFile != nullptr);
    host.install(context);
    FileInfo info{};
    SAMNA_FUZZ_CHECK(VwStreamOpen(charFile, 0, 0, &info, context) == 0);
    SAMNA_FUZZ_CHECK(info.fileType == 120 && info.fileFlags == 1);
    SAMNA_FUZZ_CHECK(std::memcmp(info.fileName, "Samna", 6) == 0);
    SAMNA_FUZZ_CHECK(VwStreamSection(charFile, context) == 0);
  }

  ~Session() {
    BlockFile *back = nullptr;
    VwStreamClose(charFile, context);
    VwLocalDown(charFile, &back, context);
    SAMNA_FUZZ_CHECK(back == memory.file());
    SAMNA_FUZZ_CHECK(memory.counts.closes == 0);  // the host's file is handed back open
    VwFreeProc(context);
  }

  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  Save save() const {
    Save bytes{};
    VwGetData(bytes.data(), context);
    return bytes;
  }

  // One VwStreamRead, checked by the host from its first call to its result.
  int32_t read() {
    const Save before = save();
    host.beginRead(before.data());
    const int32_t result = VwStreamRead(charFile, context);
    host.endRead(result);
    return result;
  }

  Save record() {
    SAMNA_FUZZ_CHECK(VwStreamTell(charFile, context) == 0);
    return save();
  }

  int32_t restore(const Save &bytes) {
    VwSetData(bytes.data(), context);
    return VwStreamSeek(charFile, context);
  }

  SamData &data() { return context->data; }

  host::MemoryFile memory;
  CheckingHost host;
  SamProc *context = nullptr;
  CharFile *charFile = nullptr;
};

}  // namespace samna::fuzz
