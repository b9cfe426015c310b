// SPDX-License-Identifier: BSD-2-Clause
// Documents made to cost a converter as much as a document can: their data fits in a few
// blocks, and IndexPages list those blocks again and again, so that the logical stream grows far
// beyond the file; sparse where the IndexPages lie apart.
#pragma once

#include <cstdint>
#include <string>

namespace samna::bench {

// Each IndexPage lists the same 253 blocks, each a line of characters that switch bold on and
// off at every character, ending its paragraph. Written sparse: 512 bytes a page on disk.
bool writeToggles(const std::string &path, uint32_t pages);

// One paragraph of `characters` characters, bold switched at every one, and no other break.
bool writeTogglingParagraph(const std::string &path, uint32_t characters);

// A paragraph without a break, `megabytes` of logical stream long: plain text lines listed
// again and again.
bool writeBreakless(const std::string &path, uint32_t megabytes);

}  // namespace samna::bench
