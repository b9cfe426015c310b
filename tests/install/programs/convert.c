// SPDX-License-Identifier: BSD-2-Clause
/* A program over libsamna-convert alone: converts the document named on its command line to
 * text on standard output, with the converter's message on standard error when it fails. The
 * core finds the filter installed beside it. usage: samna_convert_text DOCUMENT */
#include <samna/convert.h>
#include <stdio.h>

static int toStdout(void *user, const void *data, size_t size) {
  (void)user;
  return fwrite(data, 1, size, stdout) == size ? 0 : 1;
}

int main(int argc, char **argv) {
  samna_converter *converter;
  samna_input input;
  samna_result *result;
  int status;

  if (argc != 2) {
    fprintf(stderr, "usage: samna_convert_text DOCUMENT\n");
    return 2;
  }
  converter = samna_converter_new(NULL, NULL);
  if (converter == NULL || samna_converter_status(converter) != SAMNA_OK) {
    fprintf(stderr, "%s\n", converter != NULL ? samna_converter_error(converter) : "out of memory");
    return 1;
  }
  input.path = argv[1];
  input.fd = -1;
  input.name = NULL;
  result = samna_convert(converter, &input, samna_format_from_name("text"), NULL, toStdout, NULL);
  status = samna_result_status(result);
  if (status != SAMNA_OK) fprintf(stderr, "%s\n", samna_result_message(result));
  fprintf(stderr, "filter %s\n", samna_converter_identity(converter)->path);
  samna_result_free(result);
  samna_converter_free(converter);
  return status == SAMNA_OK ? 0 : 1;
}
