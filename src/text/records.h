// SPDX-License-Identifier: BSD-2-Clause
// The record stream inside the logical byte stream, and the text conversion's internal steps.
#pragma once

#include <cstdint>

#include "interface/samproc.h"

namespace samna::text {

inline constexpr int32_t kRecordMarker = 0xF5;
inline constexpr int32_t kTypeTextLine = 1;
inline constexpr int32_t kTypeRuler = 3;
inline constexpr int32_t kTypeBodyStart = 0xFE;
inline constexpr int32_t kTypeEnd = 0xFF;

inline constexpr int32_t kEndOfData = -1;

// Payload bytes of a text line before its characters: format number, 12 uninterpreted bytes,
// the has-text byte.
inline constexpr int kLineSkippedBytes = 12;
inline constexpr int32_t kLineHeaderUsed = 14;
inline constexpr int kLineTextMax = 200;  // what GetLineLength keeps for its caller

// A text line header as the scanner parses it. The counters are wide: a damaged record can
// never make them wrap into a long skip.
struct LineHeader {
  int32_t recLength = 0;  // the record's payload length, a signed 16-bit value
  int32_t recUsed = 0;    // payload bytes consumed so far
  int32_t charCount = 0;  // characters of the line still to handle
  int16_t hasText = 0;    // 0: (code, attribute) pairs; other: text and attribute runs
  int16_t curAttr = 0;    // attribute byte read last
  int32_t runCount = 0;   // characters left in the current attribute run
};

// Walks the record stream to the next text line and parses its header, keeping up to
// `capacity` of its character codes in `text`. 0, or -1 when the document has ended.
int32_t scanLine(CharFile *f, LineHeader &line, uint8_t *text, uint32_t capacity, SamProc *context);

// The library's own names of PutTabstops and SetIndents.
void putTabstops(int16_t ruler, SamProc *context);
bool setIndents(uint8_t firstLineCount, uint8_t lineCount, SamProc *context);

// Parses a ruler record's payload of `length` bytes into the ruler tables; gives what remains of
// the payload by the entries' own count (below 0 when more than its length was taken).
int32_t readRulerRecord(int32_t length, CharFile *f, SamProc *context);

}  // namespace samna::text
