// SPDX-License-Identifier: BSD-2-Clause
// Documents made with the writer to cost a renderer as much memory as a document can: attribute
// changes on every character, text without a paragraph break, and a small file whose IndexPages
// list the same blocks again and again, so that its logical stream is many times its data.
#pragma once

#include <cstdint>

#include "samna_writer/container.h"

namespace samna::test {

using writer::Bytes;

// One paragraph of `characters` characters with bold switched on and off at every one.
Bytes togglingParagraph(uint32_t characters);

// A logical stream of about `logicalBytes` of text lines, not one of which ends a paragraph.
Bytes breaklessStream(uint64_t logicalBytes);

// A logical stream of about `logicalBytes`: IndexPages that all list the same 253 blocks of
// paragraphs that switch bold on and off at every character.
Bytes repeatedToggles(uint64_t logicalBytes);

}  // namespace samna::test
