// SPDX-License-Identifier: BSD-2-Clause
/* A C11 program that converts a document to text through libsamna-convert alone and compares
 * the result with the expected text: the header compiles as strict C and the library links and
 * finds its filter on its own. usage: convert_c_consumer DOCUMENT EXPECTED_TEXT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "samna/convert.h"

typedef struct Buffer {
  char *data;
  size_t size;
} Buffer;

static int append(void *user, const void *data, size_t size) {
  Buffer *b = user;
  char *grown = realloc(b->data, b->size + size);
  if (grown == NULL) return 1;
  memcpy(grown + b->size, data, size);
  b->data = grown;
  b->size += size;
  return 0;
}

static int readAll(const char *path, Buffer *b) {
  char chunk[4096];
  size_t n;
  FILE *f = fopen(path, "rb");
  if (f == NULL) return 1;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (append(b, chunk, n) != 0) break;
  }
  fclose(f);
  return 0;
}

int main(int argc, char **argv) {
  samna_converter *converter;
  samna_input input;
  samna_result *result;
  Buffer out = {NULL, 0}, expected = {NULL, 0};
  int same;
  if (argc != 3) return 2;
  converter = samna_converter_new(NULL, NULL);
  if (samna_converter_status(converter) != SAMNA_OK) {
    fprintf(stderr, "%s\n", samna_converter_error(converter));
    return 1;
  }
  input.path = argv[1];
  input.fd = -1;
  input.name = NULL;
  result = samna_convert(converter, &input, samna_format_from_name("text"), NULL, append, &out);
  if (samna_result_status(result) != SAMNA_OK) {
    fprintf(stderr, "%s\n", samna_result_message(result));
    return 1;
  }
  if (readAll(argv[2], &expected) != 0) return 1;
  same = out.size == expected.size && (out.size == 0 || memcmp(out.data, expected.data, out.size) == 0);
  if (!same) fprintf(stderr, "the text differs from %s\n", argv[2]);
  samna_result_free(result);
  samna_converter_free(converter);
  free(out.data);
  free(expected.data);
  return same ? 0 : 1;
}
