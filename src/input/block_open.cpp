// SPDX-License-Identifier: BSD-2-Clause
// Opening a further file by name through the host's open, and closing it again.
#include <cstdint>
#include <cstring>

#include "input/block_calls.h"
#include "input/charfile.h"

namespace {

constexpr size_t kBaseNameMax = sizeof(RelatedSpec::name) - 1;

BlockFile *failedBlock() { return reinterpret_cast<BlockFile *>(~uintptr_t{0}); }
CharFile *failedChar() { return reinterpret_cast<CharFile *>(~uintptr_t{0}); }

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The text after the last backslash, slash or colon; the whole name when it has none.
const char *baseName(const char *name) {
  const char *base = name;
  for (const char *p = name; *p != '\0'; ++p) {
    if (isSeparator(*p)) base = p + 1;
  }
  return base;
}

BlockFile *openBlock(BlockFile *file, const char *name) {
  using namespace samna::input;
  if (name[0] == '\0') return failedBlock();
  BlockFile *opened = nullptr;
  if (hostOpen(file, &opened, VW_OPEN_BY_NAME, name) == kHostOk) return opened;

  const char *base = baseName(name);
  const size_t length = std::strlen(base);
  if (length > kBaseNameMax) return failedBlock();  // never truncated into another file's name
  RelatedSpec request{};
  request.related = file;
  std::memcpy(request.name, base, length + 1);
  opened = nullptr;
  if (hostOpen(file, &opened, VW_OPEN_RELATED, &request) == kHostOk) return opened;
  return failedBlock();
}

}  // namespace

extern "C" BlockFile *VwBlockOpen(BlockFile *file, const char *name, int32_t /*mode*/) { return openBlock(file, name); }

// The mode is VwBlockOpen's to ignore.
extern "C" CharFile *VwCharBlockOpen(CharFile *f, const char *name, uint16_t /*mode*/) {
  using namespace samna::input;
  BlockFile *opened = openBlock(f->blockFile, name);
  if (opened == failedBlock()) return failedChar();
  CharFile *wrapped = wrapBlock(opened);
  if (wrapped != nullptr) return wrapped;
  hostClose(opened);  // as VwBlockClose: what close gives is not examined
  return failedChar();
}

extern "C" int32_t VwCharBlockClose(CharFile *f) {
  using namespace samna::input;
  hostClose(unwrapBlock(f));
  return 0;
}
