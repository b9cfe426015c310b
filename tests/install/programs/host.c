// SPDX-License-Identifier: BSD-2-Clause
/* A host of the samna filter, linked with -lsamna: it takes VwGetRtns from the library it is
 * linked with and does everything else through the RoutineTable. It reads the document named on
 * its command line through a BlockFile over stdio and prints the characters the filter hands it,
 * a newline at the end of each paragraph, and at the end a line "paragraphs N characters N".
 * usage: samna_host DOCUMENT */
#include <samna/samna.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef struct StdioBlock {
  BlockFile ops; /* first: the filter's BlockFile pointer is this record's */
  FILE *file;
} StdioBlock;

static int32_t stdioClose(BlockFile *file) {
  (void)file; /* the host closes its own file */
  return 0;
}

static int32_t stdioRead(BlockFile *file, void *buffer, uint32_t wanted, uint32_t *got) {
  StdioBlock *b = (StdioBlock *)file;
  *got = (uint32_t)fread(buffer, 1, wanted, b->file);
  return ferror(b->file) ? -1 : 0;
}

static int32_t stdioSeek(BlockFile *file, uint32_t whence, int32_t offset) {
  StdioBlock *b = (StdioBlock *)file;
  int origin = whence == VW_SEEK_SET ? SEEK_SET : whence == VW_SEEK_CUR ? SEEK_CUR : SEEK_END;
  return fseek(b->file, offset, origin) == 0 ? 0 : -1;
}

static int32_t stdioTell(BlockFile *file, uint32_t *position) {
  long at = ftell(((StdioBlock *)file)->file);
  if (at < 0) return -1;
  *position = (uint32_t)at;
  return 0;
}

typedef struct Counts {
  unsigned long paragraphs, characters;
  int ended, lineOpen;
} Counts;

static int32_t onChar(int32_t ch, VwUser user1, VwUser user2) {
  Counts *counts = (Counts *)user1;
  (void)user2;
  counts->characters++;
  counts->lineOpen = 1;
  putchar(ch);
  return 0;
}

/* Every break is answered with 0: one read call gives the whole document. */
static int32_t onBreak(int32_t kind, int32_t zero, VwUser user1, VwUser user2) {
  Counts *counts = (Counts *)user1;
  (void)zero;
  (void)user2;
  /* A last paragraph without a break of its own still ends its line. */
  if (kind == SO_BREAK_PARAGRAPH || (kind == SO_BREAK_DOCUMENT && counts->lineOpen)) {
    counts->paragraphs++;
    counts->lineOpen = 0;
    putchar('\n');
  }
  if (kind == SO_BREAK_DOCUMENT) counts->ended = 1;
  return 0;
}

int main(int argc, char **argv) {
  VwRoutine table[19];
  StdioBlock block;
  CharFile *charFile = NULL;
  BlockFile *back = NULL;
  unsigned char info[16];
  Counts counts = {0, 0, 0, 0};
  SamProc *context;
  int calls;

  if (argc != 2) {
    fprintf(stderr, "usage: samna_host DOCUMENT\n");
    return 2;
  }
  memset(&block, 0, sizeof block);
  block.ops.close = stdioClose;
  block.ops.read = stdioRead;
  block.ops.seek = stdioSeek;
  block.ops.tell = stdioTell;
  block.file = fopen(argv[1], "rb");
  if (block.file == NULL) {
    perror(argv[1]);
    return 1;
  }

  VwGetRtns(table, 19);
  context = ((VwAllocProcRtn)table[VW_RTN_ALLOC_PROC])();
  if (context == NULL) return 1;
  ((VwLocalUpRtn)table[VW_RTN_LOCAL_UP])(&block.ops, &charFile, context);
  if (charFile == NULL) return 1;
  ((VwSetUserRtn)table[VW_RTN_SET_USER])((VwUser)&counts, 0, context);
  ((VwSetSoRtnRtn)table[VW_RTN_SET_SO_RTN])(SO_CHAR, (VwRoutine)onChar, context);
  ((VwSetSoRtnRtn)table[VW_RTN_SET_SO_RTN])(SO_BREAK, (VwRoutine)onBreak, context);
  if (((VwStreamOpenRtn)table[VW_RTN_STREAM_OPEN])(charFile, 0, 0, (FileInfo *)info, context) != 0) {
    fprintf(stderr, "%s: the filter cannot open it\n", argv[1]);
    return 1;
  }
  ((VwStreamSectionRtn)table[VW_RTN_STREAM_SECTION])(charFile, context);
  for (calls = 0; !counts.ended && calls < 1000; ++calls) {
    ((VwStreamReadRtn)table[VW_RTN_STREAM_READ])(charFile, context);
  }
  ((VwStreamCloseRtn)table[VW_RTN_STREAM_CLOSE])(charFile, context);
  ((VwLocalDownRtn)table[VW_RTN_LOCAL_DOWN])(charFile, &back, context);
  ((VwFreeProcRtn)table[VW_RTN_FREE_PROC])(context);
  fclose(block.file);
  printf("paragraphs %lu characters %lu\n", counts.paragraphs, counts.characters);
  return counts.ended && back == &block.ops ? 0 : 1;
}
