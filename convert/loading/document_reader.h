// Reading one document through the loaded filter: the context, the character buffer over the
// host's file, the output routines, and one read call that runs to the document's end.
#pragma once

#include <cstdint>

#include "loading/filter_calls.h"
#include "loading/filter_library.h"

namespace samna::convert {

enum class ReadStatus { kRead, kOutOfMemory };

// Opens the document in `file`, announces its section and reads it in one VwStreamRead call,
// answering 0 to every paragraph break, so that no text after a break is lost. Every output call
// goes to `calls`, then calls.finished() with the read's result.
ReadStatus readDocument(const FilterLibrary &filter, BlockFile *file, FilterCalls &calls);

}  // namespace samna::convert
