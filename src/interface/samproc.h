// SPDX-License-Identifier: BSD-2-Clause
// The per-document context block and its 24-byte save area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "samna/samna.h"

inline constexpr int kIndexEntries = 253;  // data block entries of one IndexBlock
inline constexpr int kRulerCount = 60;     // rulers, and format numbers, of a document
inline constexpr int kRulerTabBytes = 61;  // one rulerTabs row: 30 (code, column) pairs and 0xFF
inline constexpr int kSoTableSize = SO_ID_COUNT;
inline constexpr uint32_t kLineTextCapacity = 32767;  // codes of the longest text line

// The resumable reading state, copied out and in whole by the host.
struct SamSave {
  int32_t savedPos;     // character-file offset recorded by VwStreamTell
  int32_t lineNo;       // completed text lines
  int16_t slot;         // next IndexBlock entry to use
  int16_t blockOffset;  // bytes taken from the current data block
  int16_t flags;        // kFlagParagraphEnded: a paragraph ended on the current line
  uint8_t curRight;     // margins in force, in columns
  uint8_t curLeft;
  uint8_t attrBits;     // character attribute bits now on
  uint8_t firstIndent;  // paragraph indents, in columns
  uint8_t leftIndent;
  uint8_t reserved1;
  uint8_t reserved2;
  uint8_t bodyStarted;  // 1 once the body-start record has been seen
  uint8_t unused[2];
};

inline constexpr int16_t kFlagParagraphEnded = 2;

// The data area: SamSave, then the document state that does not travel with a position.
struct SamData {
  SamSave save;
  int32_t lineStartNo;
  int16_t indexHeader[3];  // signature, continuation, third word
  int16_t index[kIndexEntries];
  int16_t page;
  int16_t pageFirstLine;
  int16_t prevPageLastLine;
  uint8_t rulerMap[kRulerCount];
  uint8_t rulerLeft[kRulerCount];
  uint8_t rulerRight[kRulerCount];
  uint8_t rulerTabs[kRulerCount][kRulerTabBytes];
  uint8_t spare[2];
};

struct SamProc {
  SamData data;
  VwRoutine soTable[kSoTableSize];  // declared order: ids 1-13, 15, 16, 14, 17-65
  VwUser user1;
  VwUser user2;
  // Room of the library's own, after the part a host may know of: the codes of the text line
  // being read, all of them, however long the line.
  uint8_t lineText[kLineTextCapacity];
};

inline constexpr int kSaveSize = 24;
inline constexpr int kDataSize = 4388;

static_assert(sizeof(SamSave) == kSaveSize);
static_assert(offsetof(SamSave, savedPos) == 0);
static_assert(offsetof(SamSave, lineNo) == 4);
static_assert(offsetof(SamSave, slot) == 8);
static_assert(offsetof(SamSave, blockOffset) == 10);
static_assert(offsetof(SamSave, flags) == 12);
static_assert(offsetof(SamSave, curRight) == 14);
static_assert(offsetof(SamSave, curLeft) == 15);
static_assert(offsetof(SamSave, attrBits) == 16);
static_assert(offsetof(SamSave, firstIndent) == 17);
static_assert(offsetof(SamSave, leftIndent) == 18);
static_assert(offsetof(SamSave, reserved1) == 19);
static_assert(offsetof(SamSave, reserved2) == 20);
static_assert(offsetof(SamSave, bodyStarted) == 21);
static_assert(offsetof(SamSave, unused) == 22);

static_assert(sizeof(SamData) == kDataSize);
static_assert(offsetof(SamData, lineStartNo) == 24);
static_assert(offsetof(SamData, indexHeader) == 28);
static_assert(offsetof(SamData, index) == 34);
static_assert(offsetof(SamData, page) == 540);
static_assert(offsetof(SamData, pageFirstLine) == 542);
static_assert(offsetof(SamData, prevPageLastLine) == 544);
static_assert(offsetof(SamData, rulerMap) == 546);
static_assert(offsetof(SamData, rulerLeft) == 606);
static_assert(offsetof(SamData, rulerRight) == 666);
static_assert(offsetof(SamData, rulerTabs) == 726);
static_assert(offsetof(SamData, spare) == 4386);

static_assert(offsetof(SamProc, soTable) == (sizeof(void *) == 8 ? 4392 : 4388));
static_assert(offsetof(SamProc, user1) == offsetof(SamProc, soTable) + kSoTableSize * sizeof(VwRoutine));
static_assert(offsetof(SamProc, user2) == offsetof(SamProc, user1) + sizeof(VwUser));

static_assert(sizeof(SoTabStop) == 12);
static_assert(offsetof(SoTabStop, position) == 8);
static_assert(sizeof(OverlayEntry) == 44);
static_assert(offsetof(OverlayEntry, typeId) == 2);
static_assert(offsetof(OverlayEntry, displayName) == 3);
static_assert(sizeof(FileInfo) == 10);
static_assert(offsetof(FileInfo, fileName) == 4);
static_assert(sizeof(RelatedSpec) == sizeof(void *) + 256);
static_assert(offsetof(BlockFile, close) == 0 * sizeof(void *));
static_assert(offsetof(BlockFile, read) == 1 * sizeof(void *));
static_assert(offsetof(BlockFile, seek) == 3 * sizeof(void *));
static_assert(offsetof(BlockFile, tell) == 4 * sizeof(void *));
static_assert(offsetof(BlockFile, open) == 6 * sizeof(void *));
static_assert(sizeof(BlockFile) == 7 * sizeof(void *));
