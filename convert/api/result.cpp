// SPDX-License-Identifier: BSD-2-Clause
// The accessors of samna_result.
#include "api/result.h"

namespace {

// Hands the fields of a finished result to C callers one at a time. A null result stands for
// running out of memory, so every accessor takes null and gives a fixed answer: the memory status
// and its texts, or zero, empty or null. The strings handed out point into the result or at
// constant text, so those from the result must not be used once it is freed. The warning accessors
// share one lookup that checks both the pointer and the index.
const samna::convert::Warning *warningAt(const samna_result *r, size_t i) {
  return r != nullptr && i < r->warnings.items.size() ? &r->warnings.items[i] : nullptr;
}

}  // namespace

namespace samna::convert {

// Gives constant text that outlives any result. Both filter errors share one word, and a status
// not listed here becomes "failed", so a new code needs its own case to be told apart.
const char *statusReason(int status) {
  switch (status) {
    case SAMNA_OK: return nullptr;
    case SAMNA_ERROR_ARGUMENT: return "argument";
    case SAMNA_ERROR_CHARSET: return "charset";
    case SAMNA_ERROR_FILTER_MISSING:
    case SAMNA_ERROR_FILTER_MISFIT: return "filter";
    case SAMNA_ERROR_INPUT: return "unreadable";
    case SAMNA_ERROR_NOT_SAMNA: return "not-samna";
    case SAMNA_ERROR_DAMAGED: return "damaged";
    case SAMNA_ERROR_OUTPUT: return "output";
    case SAMNA_ERROR_MEMORY: return "memory";
    case SAMNA_ERROR_STOPPED: return "stopped";
    case SAMNA_ERROR_EXTERNAL: return "external";
    case SAMNA_ERROR_CANCELLED: return "cancelled";
    default: return "failed";
  }
}

}  // namespace samna::convert

extern "C" {

const char *samna_result_reason(const samna_result *r) {
  if (r == nullptr) return "memory";
  if (r->status == SAMNA_OK) return nullptr;
  // A reason stored in the result wins over the status's word. A failure set without one, as for a
  // cancelled read, leaves it empty and falls back to "cancelled".
  return !r->reason.empty() ? r->reason.c_str() : samna::convert::statusReason(r->status);
}
int samna_result_salvaged(const samna_result *r) { return r != nullptr && r->salvaged ? 1 : 0; }
// Adds to the warning count: with the cap of 1000, 1003 warnings give a count of 1000 and 3
// dropped.
uint64_t samna_result_warnings_dropped(const samna_result *r) { return r != nullptr ? r->warnings.dropped : 0; }

void samna_result_free(samna_result *result) { delete result; }
int samna_result_status(const samna_result *r) { return r != nullptr ? r->status : SAMNA_ERROR_MEMORY; }
const char *samna_result_message(const samna_result *r) {
  if (r == nullptr) return samna_status_message(SAMNA_ERROR_MEMORY);
  return r->message.c_str();
}
uint64_t samna_result_paragraphs(const samna_result *r) { return r != nullptr ? r->paragraphs : 0; }
uint64_t samna_result_characters(const samna_result *r) { return r != nullptr ? r->characters : 0; }
uint64_t samna_result_bytes_in(const samna_result *r) { return r != nullptr ? r->bytesIn : 0; }
uint64_t samna_result_bytes_out(const samna_result *r) { return r != nullptr ? r->bytesOut : 0; }
const char *samna_result_sha256_in(const samna_result *r) { return r != nullptr ? r->sha256In.c_str() : ""; }
const char *samna_result_sha256_out(const samna_result *r) { return r != nullptr ? r->sha256Out.c_str() : ""; }
const char *samna_result_confidence(const samna_result *r) { return r != nullptr ? r->confidence.c_str() : "no"; }
size_t samna_result_warning_count(const samna_result *r) { return r != nullptr ? r->warnings.items.size() : 0; }
const char *samna_result_warning_kind(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->kind.c_str() : nullptr;
}
const char *samna_result_warning_message(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->message.c_str() : nullptr;
}
// Gives -1 both for an unknown offset and for an index past the end, so only the warning count
// tells the two apart.
int64_t samna_result_warning_stream_offset(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->streamOffset : -1;
}
int64_t samna_result_warning_file_offset(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->fileOffset : -1;
}

}  // extern "C"
