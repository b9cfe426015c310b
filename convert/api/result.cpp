// The accessors of samna_result.
#include "api/result.h"

namespace {

const samna::convert::Warning *warningAt(const samna_result *r, size_t i) {
  return r != nullptr && i < r->warnings.items.size() ? &r->warnings.items[i] : nullptr;
}

}  // namespace

extern "C" {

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
int64_t samna_result_warning_stream_offset(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->streamOffset : -1;
}
int64_t samna_result_warning_file_offset(const samna_result *r, size_t i) {
  const auto *w = warningAt(r, i);
  return w != nullptr ? w->fileOffset : -1;
}

}  // extern "C"
