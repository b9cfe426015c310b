// SPDX-License-Identifier: BSD-2-Clause
// What the info tests share: documents from the writer, info over bytes in memory, the filter's
// own logical stream to compare the walk with, and a generated file too large to hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated_file.h"
#include "info/info.h"
#include "samna_host/memory_block.h"
#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::test {

using writer::Bytes;
using writer::Records;

inline constexpr uint32_t kBlock = 512;
inline constexpr uint64_t kPage = 130048;

// A short document: a body start, a ruler, a few lines in both variants, the end record.
Records sampleRecords();
Bytes packed(const Records &records, const writer::PackOptions &options = {});

convert::InfoReport inspectBytes(const Bytes &file);

// Writes through a Sink into a string.
std::string jsonOf(const convert::InfoReport &report, std::string_view name);
std::string textOf(const convert::InfoReport &report, std::string_view name);

// Walks the same file with the core's BlockWalk and with the filter's sam_getbyte, side by side:
// the bytes, and each byte's file offset against the filter's CharFile position, until the end
// of data and a few bytes past it; or, with `mustEnd` false, for `limit` bytes.
testing::AssertionResult sameStream(BlockFile *file, uint64_t size, uint64_t limit = 64u << 20, bool mustEnd = true);
testing::AssertionResult sameStream(const Bytes &file);

}  // namespace samna::test
