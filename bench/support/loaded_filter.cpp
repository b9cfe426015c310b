// SPDX-License-Identifier: BSD-2-Clause
#include "loaded_filter.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace samna::bench {
namespace {

// Copies the address bit by bit, since C++ doesn't promise a cast from an object pointer to a
// function pointer. The caller's member supplies the type; nothing checks it against the symbol.
template <typename Routine>
void find(void *handle, const char *name, Routine &routine) {
  void *found = dlsym(handle, name);
  if (found == nullptr) throw std::runtime_error(std::string("no symbol ") + name);
  std::memcpy(&routine, &found, sizeof routine);
}

}  // namespace

const char *benchLibrary() {
  const char *chosen = std::getenv("SAMNA_BENCH_LIBRARY");
  // A variable that is set but empty counts as unset.
  return chosen != nullptr && chosen[0] != '\0' ? chosen : SAMNA_LIBRARY;
}

// RTLD_NOW binds the library's functions here, so lazy binding doesn't fall into a measurement;
// RTLD_LOCAL keeps its symbols from serving libraries loaded later.
LoadedFilter::LoadedFilter(const char *path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
  find(handle_, "VwAllocProc", allocProc);
  find(handle_, "VwFreeProc", freeProc);
  find(handle_, "VwLocalUp", localUp);
  find(handle_, "VwLocalDown", localDown);
  find(handle_, "VwSetUser", setUser);
  find(handle_, "VwSetSoRtn", setRoutine);
  find(handle_, "VwStreamOpen", streamOpen);
  find(handle_, "VwStreamSection", streamSection);
  find(handle_, "VwStreamRead", streamRead);
  find(handle_, "VwCharSeek", charSeek);
  find(handle_, "sam_getbyte", getByte);
}

LoadedFilter::~LoadedFilter() { dlclose(handle_); }

// Keeps a reference to `loaded`, which must outlive the reader. The output routines are given the
// address of `counts`, so the object has to stay where it is.
LoadedReader::LoadedReader(const LoadedFilter &loaded, std::vector<uint8_t> file, Installed which)
    : filter(loaded), memory(std::move(file)) {
  context = filter.allocProc();
  filter.localUp(memory.file(), &charFile, context);
  installCounting(filter.setUser, filter.setRoutine, context, &counts, which);
}

LoadedReader::~LoadedReader() {
  BlockFile *file = nullptr;
  // Needs the context, so it comes before freeProc.
  filter.localDown(charFile, &file, context);
  filter.freeProc(context);
}

void LoadedReader::open() {
  filter.charSeek(charFile, 0, VW_SEEK_SET);
  // Clears the last pass's figures in place, as the installed routines keep counting at this
  // address.
  counts = OutputCounts{};
  FileInfo info{};
  filter.streamOpen(charFile, 0, 0, &info, context);
  filter.streamSection(charFile, context);
}

int32_t LoadedReader::readOnce() { return filter.streamRead(charFile, context); }

int64_t LoadedReader::sumBytes(uint64_t count) {
  int64_t sum = 0;
  // Adds each result as it comes, with no test for the end of the file.
  for (uint64_t i = 0; i < count; ++i) sum += filter.getByte(charFile, context);
  return sum;
}

}  // namespace samna::bench
