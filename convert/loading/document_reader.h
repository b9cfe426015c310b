// SPDX-License-Identifier: BSD-2-Clause
// Reading one document through the loaded filter: the context, the character buffer over the
// host's file, the output routines, and one read call that runs to the document's end.
#pragma once

#include <cstdint>

#include "loading/filter_calls.h"
#include "loading/filter_library.h"
#include "loading/read_guard.h"

namespace samna::convert {

enum class ReadStatus { kRead, kOutOfMemory };

// What the filter reads: `file`, of `size` bytes, through `guard` when there is one (the guard's
// file is then the one handed to the filter, and it watches the filter's context).
struct ReadSource {
  BlockFile *file = nullptr;
  uint64_t size = 0;
  ReadGuard *guard = nullptr;
};

// Opens the document, announces its section and reads it in one VwStreamRead call, answering 0
// to every paragraph break, so that no text after a break is lost. Every output call goes to
// `calls`, then calls.finished() with the read's result.
ReadStatus readDocument(const FilterLibrary &filter, const ReadSource &source, FilterCalls &calls);

}  // namespace samna::convert
