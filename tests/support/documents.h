// SPDX-License-Identifier: BSD-2-Clause
// A document opened through the filter as a host opens it, over a file in memory, with a
// recording host installed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "input/charfile.h"
#include "interface/samproc.h"
#include "recorder.h"
#include "samna_host/memory_block.h"
#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::test {

using writer::Bytes;

// The file of a document whose record stream is `records`, packed with `options`.
Bytes document(const writer::Records &records, const writer::PackOptions &options = {});

class Session {
 public:
  explicit Session(Bytes file);
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  int32_t open();  // VwStreamOpen, then VwStreamSection
  int32_t read();  // one VwStreamRead
  // Reads until the document ends (SoBreak 2 or -1), at most `calls` read calls; gives the
  // results of the calls.
  std::vector<int32_t> readToEnd(int calls = 100000);

  std::array<uint8_t, 24> save() const;               // VwGetData
  std::array<uint8_t, 24> record();                   // VwStreamTell, then VwGetData
  void restore(const std::array<uint8_t, 24> &save);  // VwSetData, then VwStreamSeek

  // The next n bytes of the logical stream.
  std::vector<int32_t> bytes(size_t n);

  SamData &data() { return context->data; }
  std::string text() const { return recorder.text(); }
  bool ended() const;  // the last event is SoBreak 2

  host::MemoryFile memory;
  Recorder recorder;
  SamProc *context = nullptr;
  CharFile *charFile = nullptr;
  int32_t lastResult = 0;
};

}  // namespace samna::test
