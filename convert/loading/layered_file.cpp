// SPDX-License-Identifier: BSD-2-Clause
#include "loading/layered_file.h"

#include "samna_host/file_block.h"

namespace samna::convert {
namespace {

// Only its address matters, as a mark no other object shares; the value is never read.
constexpr char kTag = 0;

// Every layer must begin with these three members in this order, as ReadGuard::Self does, because
// the functions below cast to this type.
struct Layer {
  BlockFile ops;
  const void *tag;
  BlockFile *inner;
};

Layer *asLayer(BlockFile *file) {
  auto *layer = reinterpret_cast<Layer *>(file);
  return file != nullptr && layer->tag == &kTag ? layer : nullptr;
}

// Makes no check of the tag: it is called only from a layer's own operations.
BlockFile *innerOf(BlockFile *file) { return reinterpret_cast<Layer *>(file)->inner; }

int32_t layerClose(BlockFile *) { return 0; }

int32_t layerSeek(BlockFile *file, uint32_t whence, int32_t offset) {
  BlockFile *inner = innerOf(file);
  return inner->seek != nullptr ? inner->seek(inner, whence, offset) : -1;
}

int32_t layerTell(BlockFile *file, uint32_t *position) {
  BlockFile *inner = innerOf(file);
  return inner->tell != nullptr ? inner->tell(inner, position) : -1;
}

int32_t layerOpen(BlockFile **opened, int32_t kind, const void *what, int32_t one) {
  if (kind == VW_OPEN_RELATED && what != nullptr) {
    // Copied because `what` is const. For a guard over an image over a file, the copy names the
    // file, whose own open then does the work.
    RelatedSpec named = *static_cast<const RelatedSpec *>(what);
    named.related = innermost(named.related);
    if (named.related == nullptr || named.related->open == nullptr) return -1;
    return named.related->open(opened, kind, &named, one);
  }
  return host::fileBlockOpen(opened, kind, what, one);
}

}  // namespace

// `read` stays null until the layer sets its own.
BlockFile layeredOps(BlockFile *) {
  BlockFile ops{};
  ops.close = layerClose;
  ops.seek = layerSeek;
  ops.tell = layerTell;
  ops.open = layerOpen;
  return ops;
}

const void *layerTag() { return &kTag; }

// A file that is no layer comes back unchanged, and null comes back as null.
BlockFile *innermost(BlockFile *file) {
  while (Layer *layer = asLayer(file)) file = layer->inner;
  return file;
}

}  // namespace samna::convert
