// SPDX-License-Identifier: BSD-2-Clause
#include "generated_file.h"

#include <algorithm>

namespace samna::test {

// Serves reads, seeks and tells of a BlockFile from a fill function, so no content is stored. The
// callbacks capture nothing and find their object through handle_.self, so it must stay at the
// address where it was constructed.
GeneratedFile::GeneratedFile(uint64_t size, Fill fill) : size(size), fill_(fill) {
  handle_.self = this;
  handle_.ops.read = [](BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) -> int32_t {
    GeneratedFile *g = of(file);
    ++g->reads;
    // At or past the end this gives 0 bytes and still succeeds; size 10, position 8 and wanted 5
    // give 2.
    const auto n = static_cast<uint32_t>(g->position < g->size ? std::min<uint64_t>(wanted, g->size - g->position) : 0);
    g->fill_(g->position, static_cast<uint8_t *>(buffer), n);
    g->position += n;
    g->bytesRead += n;
    *got = n;
    return 0;
  };
  handle_.ops.seek = [](BlockFile *file, uint32_t whence, int32_t offset) -> int32_t {
    GeneratedFile *g = of(file);
    g->position = whence == VW_SEEK_END ? g->size + static_cast<uint64_t>(static_cast<int64_t>(offset))
                                        : static_cast<uint32_t>(offset);
    return 0;
  };
  handle_.ops.tell = [](BlockFile *file, uint32_t *position) -> int32_t {
    *position = static_cast<uint32_t>(of(file)->position);
    return 0;
  };
}

}  // namespace samna::test
