// SPDX-License-Identifier: BSD-2-Clause
// Whether a converter can make a format now: a format made by another program needs that
// program, and a run of many files wants to know before the first of them.
#include "api/converter.h"
#include "api/formats.h"
#include "api/result.h"
#ifdef SAMNA_PDF
#include "loading/child_process.h"
#endif

using namespace samna::convert;

extern "C" samna_result *samna_converter_check_format(samna_converter *converter, int format) {
  const FormatEntry *entry = formatEntry(format);
  if (entry == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "unknown format");
  if (converter == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no converter");
  if (converter->status != SAMNA_OK) return failedResult(converter->status, converter->error);
#ifdef SAMNA_PDF
  // Only PDF is made by another program: a build without it has no such format to check.
  if (entry->program != nullptr && findOnPath(entry->program).empty()) {
    samna_result *result = failedResult(SAMNA_ERROR_EXTERNAL, entry->programMissing);
    if (result != nullptr) result->reason = "external";
    return result;
  }
#endif
  return failedResult(SAMNA_OK, "");
}
