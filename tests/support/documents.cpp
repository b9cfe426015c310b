// SPDX-License-Identifier: BSD-2-Clause
#include "documents.h"

#include <cstring>

namespace samna::test {

Bytes document(const writer::Records &records, const writer::PackOptions &options) {
  return writer::pack(records.bytes(), options).file;
}

Session::Session(Bytes file) : memory(std::move(file)) {
  context = VwAllocProc();
  VwLocalUp(memory.file(), &charFile, context);
  recorder.install(context);
}

Session::~Session() {
  BlockFile *file = nullptr;
  // The context is freed last because both calls before it still take it; memory and recorder are
  // members, so they outlive this body.
  VwStreamClose(charFile, context);
  VwLocalDown(charFile, &file, context);
  VwFreeProc(context);
}

int32_t Session::open() {
  FileInfo info{};
  const int32_t result = VwStreamOpen(charFile, 0, 0, &info, context);
  VwStreamSection(charFile, context);
  return result;
}

int32_t Session::read() { return lastResult = VwStreamRead(charFile, context); }

bool Session::ended() const {
  // The empty test guards back(). A later event of another kind makes this false again.
  const auto &events = recorder.events();
  return !events.empty() && events.back().id == SO_BREAK && events.back().args[0] == SO_BREAK_DOCUMENT;
}

std::vector<int32_t> Session::readToEnd(int calls) {
  std::vector<int32_t> results;
  for (int i = 0; i < calls; ++i) {
    results.push_back(read());
    // A non-zero result ends the loop and is kept as the last element. If the calls run out first,
    // the last result is 0 and ended() is still false.
    if (results.back() != 0 || ended()) break;
  }
  return results;
}

std::array<uint8_t, 24> Session::save() const {
  std::array<uint8_t, 24> bytes{};
  VwGetData(bytes.data(), context);
  return bytes;
}

std::array<uint8_t, 24> Session::record() {
  // The tell comes first so that the bytes copied describe the present position; save() alone
  // copies what the context already holds.
  VwStreamTell(charFile, context);
  return save();
}

void Session::restore(const std::array<uint8_t, 24> &save) {
  VwSetData(save.data(), context);
  VwStreamSeek(charFile, context);
}

std::vector<int32_t> Session::bytes(size_t n) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < n; ++i) out.push_back(sam_getbyte(charFile, context));
  return out;
}

}  // namespace samna::test
