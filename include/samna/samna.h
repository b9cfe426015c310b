// SPDX-License-Identifier: BSD-2-Clause
/*
 * samna: import filter for Samna word-processor documents.
 *
 * The C interface of the filter. A host loads the library, finds VwGetRtns by name, and drives
 * one document at a time through the RoutineTable, its own BlockFile and the output routines it
 * installs in the context. This header compiles as C11 and as C++.
 */
#ifndef SAMNA_SAMNA_H
#define SAMNA_SAMNA_H

#include <stdint.h>

#if defined(__GNUC__)
#define SAMNA_API __attribute__((visibility("default")))
#else
#define SAMNA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalars ---------------------------------------------------------------------------- */

/* The two user words a host stores with VwSetUser; pointer-wide so that a host can pass a
 * pointer, and handed back unchanged as the last two arguments of every output call. */
typedef uintptr_t VwUser;

/* One RoutineTable or SoTable entry: cast to the routine's real type before calling it. */
typedef void (*VwRoutine)(void);
typedef VwRoutine RoutineTable[19];

/* ---- Host file ------------------------------------------------------------------------- */

typedef struct BlockFile BlockFile;
struct BlockFile {
  int32_t (*close)(BlockFile *file);
  int32_t (*read)(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got);
  VwRoutine unused2;
  int32_t (*seek)(BlockFile *file, uint32_t whence, int32_t offset);
  int32_t (*tell)(BlockFile *file, uint32_t *position);
  VwRoutine unused5;
  int32_t (*open)(BlockFile **opened, int32_t kind, const void *what, int32_t one);
  /* the host's own data follows */
};

/* Kinds of BlockFile open. */
#define VW_OPEN_BY_NAME 1 /* what: a NUL-terminated file name */
#define VW_OPEN_RELATED 9 /* what: a RelatedSpec */

/* Whence values of BlockFile seek and VwCharSeek. */
#define VW_SEEK_SET 0
#define VW_SEEK_CUR 1
#define VW_SEEK_END 2

typedef struct RelatedSpec {
  BlockFile *related;
  char name[256];
} RelatedSpec;

/* ---- Records the host sees ------------------------------------------------------------- */

typedef struct SoTabStop { /* 12 bytes */
  uint16_t type, alignChar, leader, unused;
  uint32_t position;
} SoTabStop;

#define SO_TAB_PLAIN 1
#define SO_TAB_ALIGNED 4 /* aligned on alignChar */

typedef struct FileInfo { /* the filter writes the first 10 bytes only */
  uint16_t fileType, fileFlags;
  char fileName[6]; /* a host may give a larger record */
} FileInfo;

typedef struct OverlayEntry { /* 44 bytes */
  uint16_t overlayId;
  uint8_t typeId;
  char displayName[41];
} OverlayEntry;

/* The per-document context and the character buffer: opaque to a host. */
typedef struct SamProc SamProc;
typedef struct CharFile CharFile;

/* ---- RoutineTable entries -------------------------------------------------------------- */

enum {
  VW_RTN_STREAM_OPEN = 0,
  VW_RTN_STREAM_SECTION = 1,
  VW_RTN_STREAM_READ = 2,
  VW_RTN_STREAM_TELL = 3,
  VW_RTN_STREAM_SEEK = 4,
  VW_RTN_GET_INFO = 5,
  VW_RTN_GET_DATA = 6,
  VW_RTN_SET_DATA = 7,
  VW_RTN_LOCAL_UP = 8,
  VW_RTN_LOCAL_DOWN = 9,
  VW_RTN_ALLOC_PROC = 10,
  VW_RTN_FREE_PROC = 11,
  VW_RTN_SET_USER = 12,
  VW_RTN_SET_SO_RTN = 13,
  VW_RTN_STREAM_CLOSE = 14,
  VW_RTN_STREAM_READ_RECORD = 17,
  VW_RTN_DO_SPECIAL = 18 /* written only for interface version 19 and later */
};

/* ---- Information ids of VwGetInfo ------------------------------------------------------ */

enum {
  VW_INFO_SAVE_SIZE = 1,    /* uint16_t: 24 */
  VW_INFO_DATA_SIZE = 2,    /* uint16_t: 4388 */
  VW_INFO_3 = 3,            /* uint16_t: 0 */
  VW_INFO_4 = 4,            /* uint16_t: 400 */
  VW_INFO_OVERLAY_SIZE = 5, /* uint16_t: 440 */
  VW_INFO_FILTER_COUNT = 6, /* uint16_t: 1 */
  VW_INFO_FILTER_IDS = 7,   /* one uint16_t per filter id: 1011 */
  VW_INFO_BUILD_DATE = 8,   /* text, 12 bytes with the NUL */
  VW_INFO_BUILD_TIME = 9,   /* text, 9 bytes with the NUL */
  VW_INFO_10 = 10,          /* uint16_t: 0 */
  VW_INFO_11 = 11,          /* uint16_t: 0 */
  VW_INFO_12 = 12           /* uint32_t: 0x12345678 */
};

/* ---- Output routine ids ---------------------------------------------------------------- */

/* Every output routine takes (arguments..., VwUser user1, VwUser user2) and returns int32_t. */
enum {
  SO_CHAR = 1,       /* (int32_t ch) */
  SO_SPECIAL = 3,    /* (int32_t a, int32_t b) */
  SO_ATTR = 4,       /* (int32_t code, int32_t state) */
  SO_INDENTS = 7,    /* (int32_t left, int32_t right, int32_t first) */
  SO_TABS_BEGIN = 8, /* () */
  SO_TABS_END = 9,   /* () */
  SO_TAB = 10,       /* (const SoTabStop *stop) */
  SO_MARGINS = 11,   /* (int32_t left, int32_t right) */
  SO_BREAK = 13,     /* (int32_t kind, int32_t zero); kind 1 answered with 1 stops the read */
  SO_SECTION = 26,   /* (int32_t zero) */
  SO_ID_COUNT = 65
};

/* SoBreak kinds. */
#define SO_BREAK_PARAGRAPH 1
#define SO_BREAK_DOCUMENT 2

/* SoAttr codes. */
#define SO_ATTR_2 2
#define SO_ATTR_4 4
#define SO_ATTR_5 5
#define SO_ATTR_10 10
#define SO_ATTR_11 11

/* The real types of the output routines. */
typedef int32_t (*SoCharRtn)(int32_t ch, VwUser user1, VwUser user2);
typedef int32_t (*SoSpecialRtn)(int32_t a, int32_t b, VwUser user1, VwUser user2);
typedef int32_t (*SoAttrRtn)(int32_t code, int32_t state, VwUser user1, VwUser user2);
typedef int32_t (*SoIndentsRtn)(int32_t left, int32_t right, int32_t first, VwUser user1, VwUser user2);
typedef int32_t (*SoTabsBeginRtn)(VwUser user1, VwUser user2);
typedef int32_t (*SoTabsEndRtn)(VwUser user1, VwUser user2);
typedef int32_t (*SoTabRtn)(const SoTabStop *stop, VwUser user1, VwUser user2);
typedef int32_t (*SoMarginsRtn)(int32_t left, int32_t right, VwUser user1, VwUser user2);
typedef int32_t (*SoBreakRtn)(int32_t kind, int32_t zero, VwUser user1, VwUser user2);
typedef int32_t (*SoSectionRtn)(int32_t zero, VwUser user1, VwUser user2);

/* The real types of the RoutineTable entries. */
typedef int32_t (*VwStreamOpenRtn)(CharFile *f, int32_t second, int32_t third, FileInfo *info, SamProc *context);
typedef int32_t (*VwStreamSectionRtn)(CharFile *f, SamProc *context);
typedef int32_t (*VwStreamReadRtn)(CharFile *f, SamProc *context);
typedef int32_t (*VwStreamTellRtn)(CharFile *f, SamProc *context);
typedef int32_t (*VwStreamSeekRtn)(CharFile *f, SamProc *context);
typedef int32_t (*VwGetInfoRtn)(void *buffer, uint16_t id, SamProc *context);
typedef void (*VwGetDataRtn)(void *save, SamProc *context);
typedef void (*VwSetDataRtn)(const void *save, SamProc *context);
typedef void (*VwLocalUpRtn)(BlockFile *file, CharFile **charFile, SamProc *context);
typedef void (*VwLocalDownRtn)(CharFile *charFile, BlockFile **file, SamProc *context);
typedef SamProc *(*VwAllocProcRtn)(void);
typedef void (*VwFreeProcRtn)(SamProc *context);
typedef void (*VwSetUserRtn)(VwUser user1, VwUser user2, SamProc *context);
typedef void (*VwSetSoRtnRtn)(int16_t id, VwRoutine routine, SamProc *context);
typedef void (*VwStreamCloseRtn)(CharFile *f, SamProc *context);
typedef void (*VwStreamReadRecordRtn)(void *, void *, void *);
typedef void (*VwDoSpecialRtn)(void *, void *, void *, void *, void *, void *);

/* ---- Exported routines ----------------------------------------------------------------- */

SAMNA_API void VwGetRtns(VwRoutine *table, uint16_t version);
SAMNA_API int32_t VwGetInfo(void *buffer, uint16_t id, SamProc *context);
SAMNA_API SamProc *VwAllocProc(void);
SAMNA_API void VwFreeProc(SamProc *context);
SAMNA_API void VwGetData(void *save, SamProc *context);
SAMNA_API void VwSetData(const void *save, SamProc *context);
SAMNA_API void VwSetUser(VwUser user1, VwUser user2, SamProc *context);
SAMNA_API void VwSetSoRtn(int16_t id, VwRoutine routine, SamProc *context);
SAMNA_API void VwLocalUp(BlockFile *file, CharFile **charFile, SamProc *context);
SAMNA_API void VwLocalDown(CharFile *charFile, BlockFile **file, SamProc *context);
SAMNA_API int32_t VwStreamOpen(CharFile *f, int32_t second, int32_t third, FileInfo *info, SamProc *context);
SAMNA_API int32_t VwStreamSection(CharFile *f, SamProc *context);
SAMNA_API int32_t VwStreamRead(CharFile *f, SamProc *context);
SAMNA_API int32_t VwStreamTell(CharFile *f, SamProc *context);
SAMNA_API int32_t VwStreamSeek(CharFile *f, SamProc *context);
SAMNA_API void VwStreamClose(CharFile *f, SamProc *context);
SAMNA_API void VwStreamReadRecord(void *, void *, void *);
SAMNA_API void VwDoSpecial(void *, void *, void *, void *, void *, void *);
SAMNA_API void VwGetSectionData(void *, void *);
SAMNA_API void VwSetSectionData(void *, void *);
SAMNA_API void *SUAlloc(uint32_t size, int32_t second);
SAMNA_API int32_t SODummy(void); /* gives 0 */
SAMNA_API extern const OverlayEntry VwSamOverlayId[10];

SAMNA_API int32_t vxfilbuf(CharFile *f);
SAMNA_API uint32_t VwCharTell(CharFile *f);
SAMNA_API int32_t VwCharSeek(CharFile *f, uint32_t offset, int16_t whence);
SAMNA_API CharFile *VwBlockToChar(BlockFile *file);
SAMNA_API BlockFile *VwCharToBlock(CharFile *f);
SAMNA_API int32_t VwBlockRead(BlockFile *file, void *buffer, uint16_t size, uint16_t *count);
SAMNA_API int32_t VwBlockSeek(BlockFile *file, int32_t offset, uint16_t whence);
SAMNA_API int32_t VwBlockTell(BlockFile *file);
SAMNA_API int32_t VwBlockClose(BlockFile *file);
/* (BlockFile *)-1 on failure */
SAMNA_API BlockFile *VwBlockOpen(BlockFile *file, const char *name, int32_t mode);
/* (CharFile *)-1 on failure */
SAMNA_API CharFile *VwCharBlockOpen(CharFile *f, const char *name, uint16_t mode);
SAMNA_API int32_t VwCharBlockClose(CharFile *f);

/* The document-reading steps. */
SAMNA_API void getblkndx(CharFile *f, SamProc *context);
SAMNA_API void nxtblk(CharFile *f, SamProc *context);
SAMNA_API int32_t sam_getbyte(CharFile *f, SamProc *context);
SAMNA_API int32_t sam_getint(CharFile *f, SamProc *context);
SAMNA_API int32_t GetLineLength(CharFile *f, int16_t *recUsed, int16_t *recLength, int16_t *charCount,
                                uint8_t *lineText /* 200 bytes */, int16_t *hasText, int16_t *curAttr,
                                int16_t *runCount, SamProc *context);
SAMNA_API int32_t GetFormatInfo(int16_t *recLength, CharFile *f, SamProc *context);
SAMNA_API int32_t PutTabstops(int16_t ruler, SamProc *context);
SAMNA_API int32_t SetIndents(uint8_t firstLineCount, uint8_t lineCount, SamProc *context);
SAMNA_API int32_t SetAttributes(int16_t attribute, SamProc *context);
SAMNA_API int32_t CheckAttributes(SamProc *context);

#ifdef __cplusplus
}
#endif

#endif /* SAMNA_SAMNA_H */
