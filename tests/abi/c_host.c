// SPDX-License-Identifier: BSD-2-Clause
/*
 * A host written in C. It loads the filter by path, finds VwGetRtns by name and does everything
 * else through the RoutineTable: it queries the filter, allocates a context, opens a document held
 * in a BlockFile of its own, announces the section, reads paragraph by paragraph with output
 * routines of its own, returns to a recorded position, and closes and frees everything again.
 * Prints one line per failed check and a closing count; exits 1 when any check failed.
 */
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "samna/samna.h"

/* The document, and the text it must give with a newline at each paragraph break: written by
 * the C++ part of this test with the document writer. */
const unsigned char *abi_document(size_t *size);
const char *abi_document_text(void);

/* ---- Checks ------------------------------------------------------------------------------- */

static int checks, failures;

// A failed check is counted and printed, but execution goes on, so a pointer that later lines use
// needs its own null test after the CHECK. The do/while (0) makes the macro one statement, usable
// in an unbraced if.
#define CHECK(condition)                                                            \
  do {                                                                              \
    ++checks;                                                                       \
    if (!(condition)) {                                                             \
      ++failures;                                                                   \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
    }                                                                               \
  } while (0)

/* ---- The layout this host was compiled with --------------------------------------------------- */

_Static_assert(sizeof(VwUser) == sizeof(void *), "user words are pointer-wide");
_Static_assert(sizeof(RoutineTable) == 19 * sizeof(VwRoutine), "19 table entries");
_Static_assert(sizeof(SoTabStop) == 12 && offsetof(SoTabStop, position) == 8, "SoTabStop");
_Static_assert(sizeof(FileInfo) == 10 && offsetof(FileInfo, fileName) == 4, "FileInfo");
// Ten of these 44-byte entries make the 440-byte table in which checkIdentity reads entries 0 and
// 9.
_Static_assert(sizeof(OverlayEntry) == 44 && offsetof(OverlayEntry, typeId) == 2 &&
                   offsetof(OverlayEntry, displayName) == 3,
               "OverlayEntry");
// Offsets are counted in pointers, so one check serves both widths: seek lies at byte 12 with
// 4-byte pointers and at byte 24 with 8-byte ones.
_Static_assert(offsetof(BlockFile, seek) == 3 * sizeof(void *) && offsetof(BlockFile, open) == 6 * sizeof(void *) &&
                   sizeof(BlockFile) == 7 * sizeof(void *),
               "BlockFile slots");
_Static_assert(sizeof(RelatedSpec) == sizeof(void *) + 256, "RelatedSpec");

/* ---- A BlockFile over bytes in memory ------------------------------------------------------ */

typedef struct MemoryBlock {
  BlockFile ops; /* first, so that the filter's BlockFile pointer is this record's */
  const unsigned char *bytes;
  uint32_t size;
  // A seek may leave this beyond size; memoryRead then finds 0 bytes left.
  uint32_t position;
  // Counted so that readDocument can check that the filter leaves the host's file open.
  int closes;
} MemoryBlock;

static int32_t memoryClose(BlockFile *file) {
  ((MemoryBlock *)file)->closes++;
  return 0;
}

// A short read is a success: with size 1000 and position 900, a request for 512 bytes copies 100
// and stores 100 in *got, and the next request stores 0.
static int32_t memoryRead(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  MemoryBlock *m = (MemoryBlock *)file;
  // The comparison comes first because the unsigned subtraction would wrap to a huge count for a
  // position beyond the end.
  uint32_t n = m->position < m->size ? m->size - m->position : 0;
  if (n > wanted) n = wanted;
  memcpy(buffer, m->bytes + m->position, n);
  m->position += n;
  *got = n;
  return 0;
}

// The sum is formed in 64 bits so that a negative result can be seen: from position 100 with
// VW_SEEK_CUR, an offset of -40 gives 60, while -101 returns -1 and leaves the position as it was.
// A whence other than SET or CUR counts from the end.
static int32_t memorySeek(BlockFile *file, uint32_t whence, int32_t offset) {
  MemoryBlock *m = (MemoryBlock *)file;
  int64_t base = whence == VW_SEEK_SET ? 0 : whence == VW_SEEK_CUR ? (int64_t)m->position : (int64_t)m->size;
  if (base + offset < 0) return -1;
  m->position = (uint32_t)(base + offset);
  return 0;
}

static int32_t memoryTell(BlockFile *file, uint32_t *position) {
  *position = ((MemoryBlock *)file)->position;
  return 0;
}

// The bytes are borrowed and must outlive the record. Slots not assigned here, open among them,
// stay null from the memset.
static void memoryInit(MemoryBlock *m, const unsigned char *bytes, size_t size) {
  memset(m, 0, sizeof *m);
  m->ops.close = memoryClose;
  m->ops.read = memoryRead;
  m->ops.seek = memorySeek;
  m->ops.tell = memoryTell;
  m->bytes = bytes;
  m->size = (uint32_t)size;
}

/* ---- Output routines: characters and paragraph breaks into a text ---------------------------- */

#define USER2 ((VwUser)0x5A4D3C2Bu)

typedef struct Recording {
  char text[8192];
  size_t length;
  int sections, ends, wrongUser, overflow;
} Recording;

// The filter must hand back both user words unchanged: the first carries the Recording's address,
// the second a fixed value. A wrong second word is only counted here and checked at the end of
// readDocument.
static Recording *recordingOf(VwUser user1, VwUser user2) {
  Recording *r = (Recording *)user1;
  if (user2 != USER2) r->wrongUser++;
  return r;
}

static void append(Recording *r, char c) {
  // One byte is kept for the terminator: the last character that fits goes to index 8190 and its
  // '\0' to 8191. The text is thus a valid string after each append, and later characters only set
  // overflow.
  if (r->length + 1 < sizeof r->text) {
    r->text[r->length++] = c;
    r->text[r->length] = '\0';
  } else {
    r->overflow = 1;
  }
}

static int32_t onChar(int32_t ch, VwUser user1, VwUser user2) {
  append(recordingOf(user1, user2), (char)ch);
  return 0;
}

/* Every paragraph break is answered with a stop, so that one read call gives one paragraph. */
static int32_t onBreak(int32_t kind, int32_t zero, VwUser user1, VwUser user2) {
  Recording *r = recordingOf(user1, user2);
  (void)zero;
  if (kind == SO_BREAK_PARAGRAPH) append(r, '\n');
  // This count ends the reading loop in readDocument.
  if (kind == SO_BREAK_DOCUMENT) r->ends++;
  return 1;
}

static int32_t onSection(int32_t zero, VwUser user1, VwUser user2) {
  Recording *r = recordingOf(user1, user2);
  // A first argument other than 0 is left uncounted, so it shows up as a failed check on the
  // number of sections.
  if (zero == 0) r->sections++;
  return 0;
}

/* ---- The host -------------------------------------------------------------------------------- */

typedef struct Filter {
  VwStreamOpenRtn streamOpen;
  VwStreamSectionRtn streamSection;
  VwStreamReadRtn streamRead;
  VwStreamTellRtn streamTell;
  VwStreamSeekRtn streamSeek;
  VwGetInfoRtn getInfo;
  VwGetDataRtn getData;
  VwSetDataRtn setData;
  VwLocalUpRtn localUp;
  VwLocalDownRtn localDown;
  VwAllocProcRtn allocProc;
  VwFreeProcRtn freeProc;
  VwSetUserRtn setUser;
  VwSetSoRtnRtn setSoRtn;
  VwStreamCloseRtn streamClose;
} Filter;

static void *symbol(void *library, const char *name) {
  void *found = dlsym(library, name);
  if (found == NULL) fprintf(stderr, "%s not found: %s\n", name, dlerror());
  return found;
}

// Gives 0 only when VwGetRtns is not found; a failed check on the entries still gives 1. The
// pointers stored in the filter are usable only until main calls dlclose.
static int loadTable(void *library, Filter *filter) {
  void (*getRtns)(VwRoutine *, uint16_t);
  // One entry more than is asked for, to show whether the filter writes past the count it was
  // given.
  VwRoutine table[20];
  void *found = symbol(library, "VwGetRtns");
  if (found == NULL) return 0;
  // ISO C defines no conversion from an object pointer to a function pointer, so the bytes are
  // copied instead.
  memcpy(&getRtns, &found, sizeof getRtns);

  // With a fill that is not zero, a null in entries 15 and 16 proves that the filter wrote it, and
  // an unchanged entry 19 proves that it stopped after 19.
  memset(table, 0xA5, sizeof table);
  getRtns(table, 19);
  CHECK(table[15] == NULL && table[16] == NULL);
  CHECK(table[VW_RTN_STREAM_READ_RECORD] != NULL && table[VW_RTN_DO_SPECIAL] != NULL);
  {
    VwRoutine untouched;
    memset(&untouched, 0xA5, sizeof untouched);
    CHECK(table[19] == untouched);
  }

  // Each entry is cast back to its own type before use, since a call through the generic VwRoutine
  // type would be undefined.
  filter->streamOpen = (VwStreamOpenRtn)table[VW_RTN_STREAM_OPEN];
  filter->streamSection = (VwStreamSectionRtn)table[VW_RTN_STREAM_SECTION];
  filter->streamRead = (VwStreamReadRtn)table[VW_RTN_STREAM_READ];
  filter->streamTell = (VwStreamTellRtn)table[VW_RTN_STREAM_TELL];
  filter->streamSeek = (VwStreamSeekRtn)table[VW_RTN_STREAM_SEEK];
  filter->getInfo = (VwGetInfoRtn)table[VW_RTN_GET_INFO];
  filter->getData = (VwGetDataRtn)table[VW_RTN_GET_DATA];
  filter->setData = (VwSetDataRtn)table[VW_RTN_SET_DATA];
  filter->localUp = (VwLocalUpRtn)table[VW_RTN_LOCAL_UP];
  filter->localDown = (VwLocalDownRtn)table[VW_RTN_LOCAL_DOWN];
  filter->allocProc = (VwAllocProcRtn)table[VW_RTN_ALLOC_PROC];
  filter->freeProc = (VwFreeProcRtn)table[VW_RTN_FREE_PROC];
  filter->setUser = (VwSetUserRtn)table[VW_RTN_SET_USER];
  filter->setSoRtn = (VwSetSoRtnRtn)table[VW_RTN_SET_SO_RTN];
  filter->streamClose = (VwStreamCloseRtn)table[VW_RTN_STREAM_CLOSE];
  return 1;
}

// Runs before any context is allocated, so the queries pass NULL as their last argument and must
// be answered without one.
static void checkIdentity(void *library, const Filter *filter) {
  const OverlayEntry *overlay = (const OverlayEntry *)symbol(library, "VwSamOverlayId");
  unsigned char buffer[16];
  uint16_t word = 0;
  uint32_t number = 0;

  CHECK(overlay != NULL);
  if (overlay != NULL) {
    CHECK(overlay[0].overlayId == 1011 && overlay[0].typeId == 120);
    CHECK(strcmp(overlay[0].displayName, "Samna") == 0);
    CHECK(overlay[9].overlayId == 0 && overlay[9].typeId == 0 && overlay[9].displayName[0] == '\0');
  }
  // The same 24 is the length of the save buffer in readDocument; the two must change together.
  CHECK(filter->getInfo(&word, VW_INFO_SAVE_SIZE, NULL) == 1 && word == 24);
  CHECK(filter->getInfo(&word, VW_INFO_DATA_SIZE, NULL) == 1 && word == 4388);
  CHECK(filter->getInfo(&word, VW_INFO_FILTER_IDS, NULL) == 1 && word == 1011);
  // This answer is 32 bits wide where the ones above are 16, so the variable's size has to match
  // the id asked for.
  CHECK(filter->getInfo(&number, VW_INFO_12, NULL) == 1 && number == 0x12345678u);
  memset(buffer, 0xA5, sizeof buffer);
  // Comparing 12 bytes takes in the 11 characters and their terminator; the next check shows that
  // byte 12 was not touched.
  CHECK(filter->getInfo(buffer, VW_INFO_BUILD_DATE, NULL) == 1 && memcmp(buffer, "Oct 12 1995", 12) == 0);
  CHECK(buffer[12] == 0xA5);
  memset(buffer, 0xA5, sizeof buffer);
  CHECK(filter->getInfo(buffer, VW_INFO_BUILD_TIME, NULL) == 1 && memcmp(buffer, "17:02:50", 9) == 0);
  CHECK(buffer[9] == 0xA5);
  /* An id without an answer leaves the time text in place. */
  CHECK(filter->getInfo(buffer, 13, NULL) == 0 && buffer[0] == '1');
}

/* Reads one paragraph (one read call) and gives where its text starts in the recording. */
static size_t readParagraph(const Filter *filter, CharFile *charFile, SamProc *context, Recording *r) {
  // Taken before the read, because the output routines move length while streamRead runs. An
  // offset of 0 is the first paragraph's start.
  size_t start = r->length;
  CHECK(filter->streamRead(charFile, context) == 0);
  return start;
}

// The order of calls matters: context, then CharFile, then user words and output routines, then
// open, section and reads. Taking down runs the other way, with the context freed last because the
// calls before it still use it.
static void readDocument(const Filter *filter) {
  size_t size = 0;
  const unsigned char *bytes = abi_document(&size);
  MemoryBlock memory;
  Recording recording;
  CharFile *charFile = NULL;
  BlockFile *back = NULL;
  unsigned char info[16];
  unsigned char save[24];
  char second[1024];
  int calls = 0;
  SamProc *context;

  memoryInit(&memory, bytes, size);
  memset(&recording, 0, sizeof recording);

  context = filter->allocProc();
  CHECK(context != NULL);
  if (context == NULL) return;
  filter->localUp(&memory.ops, &charFile, context);
  CHECK(charFile != NULL);
  if (charFile == NULL) {
    // Without a CharFile there is no stream to close and nothing to hand back; only the context
    // has to be freed.
    filter->freeProc(context);
    return;
  }
  filter->setUser((VwUser)&recording, USER2, context);
  filter->setSoRtn(SO_CHAR, (VwRoutine)onChar, context);
  filter->setSoRtn(SO_BREAK, (VwRoutine)onBreak, context);
  filter->setSoRtn(SO_SECTION, (VwRoutine)onSection, context);

  /* A FileInfo larger than the filter's part of it. */
  memset(info, 0xEE, sizeof info);
  CHECK(filter->streamOpen(charFile, 0, 0, (FileInfo *)info, context) == 0);
  {
    FileInfo written;
    memcpy(&written, info, sizeof written);
    CHECK(written.fileType == 120 && written.fileFlags == 1);
    CHECK(memcmp(written.fileName, "Samna", 6) == 0);
    // FileInfo takes 10 bytes, so byte 10 is the first that the filter must leave alone.
    CHECK(info[10] == 0xEE && info[15] == 0xEE);
  }
  CHECK(filter->streamSection(charFile, context) == 0);
  CHECK(recording.sections == 1);

  /* The first paragraph, then a recorded position, then the rest of the document. */
  readParagraph(filter, charFile, context, &recording);
  // The position travels through the context: streamTell comes before getData copies it out, and
  // later setData puts it back before streamSeek uses it.
  CHECK(filter->streamTell(charFile, context) == 0);
  filter->getData(save, context);
  {
    size_t start = readParagraph(filter, charFile, context, &recording);
    // A copy is needed because later paragraphs are appended to the same text, after which the
    // string at start would no longer end with this paragraph.
    snprintf(second, sizeof second, "%s", recording.text + start);
  }
  // Two paragraphs are already read, hence the start at 2. The limit of 100 keeps a filter that
  // never reports the document's end from looping forever.
  for (calls = 2; recording.ends == 0 && calls < 100; ++calls) readParagraph(filter, charFile, context, &recording);
  CHECK(recording.ends == 1);
  // Compared before the seek below, since the repeated paragraph is appended to this same
  // recording.
  CHECK(strcmp(recording.text, abi_document_text()) == 0);
  if (strcmp(recording.text, abi_document_text()) != 0) {
    fprintf(stderr, "text received:\n%s\ntext expected:\n%s\n", recording.text, abi_document_text());
  }

  /* Back to the recorded position: the second paragraph comes again. */
  filter->setData(save, context);
  CHECK(filter->streamSeek(charFile, context) == 0);
  {
    size_t start = readParagraph(filter, charFile, context, &recording);
    CHECK(strcmp(recording.text + start, second) == 0);
    // Keeps the comparison above from passing on two empty texts or on a lone newline.
    CHECK(strlen(second) > 1);
  }

  CHECK(recording.wrongUser == 0 && recording.overflow == 0);
  filter->streamClose(charFile, context);
  filter->localDown(charFile, &back, context);
  CHECK(back == &memory.ops);
  // The file belongs to the host: neither streamClose nor localDown may have closed it.
  CHECK(memory.closes == 0);
  filter->freeProc(context);
  // A null context has to be accepted; the check is that the program survives the call.
  filter->freeProc(NULL);
}

int main(void) {
  Filter filter;
  // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL keeps
  // the library's names out of the global scope, so they are reached through the handle.
  void *library = dlopen(SAMNA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", SAMNA_LIBRARY, dlerror());
    return 1;
  }
  memset(&filter, 0, sizeof filter);
  if (loadTable(library, &filter)) {
    checkIdentity(library, &filter);
    readDocument(&filter);
  } else {
    ++failures;
  }
  dlclose(library);
  printf("c_host: %d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
