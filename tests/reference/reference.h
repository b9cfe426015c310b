// SPDX-License-Identifier: BSD-2-Clause
// The text reader as it takes its input one logical byte at a time: every byte through the
// block chain's per-byte rule, every attribute byte through the full attribute walk, every
// character through the table's general rule. The library's reader must match it call for call,
// byte for byte of SamProc and CharFile, and host operation for host operation.
#pragma once

#include <cstdint>

#include "input/charfile.h"
#include "interface/samproc.h"
#include "text/records.h"

namespace samna::reference {

// One logical byte, 0 to 255, or -1 at end of data.
int32_t getByte(CharFile *f, SamProc *context);
// A little-endian word of two logical bytes.
int32_t getWord(CharFile *f, SamProc *context);
// Applies one attribute byte, bit by bit.
void setAttributes(int16_t attribute, SamProc *context);
// The record scanner: to the next text line and its header.
int32_t scanLine(CharFile *f, text::LineHeader &line, uint8_t *text, uint32_t capacity, SamProc *context);
// VwStreamRead.
int32_t streamRead(CharFile *f, SamProc *context);

}  // namespace samna::reference
