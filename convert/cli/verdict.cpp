// SPDX-License-Identifier: BSD-2-Clause
#include "verdict.h"

#include <cstring>

namespace samna::cli {
namespace {

// Turns a finished result into a report word, an exit code and the decision to keep the output.
// judge looks at the status first, then at warnings and confidence, and hands over to
// strictVerdict only when strict is set.
bool hasKind(const samna_result *result, const char *wanted) {
  for (size_t i = 0, n = samna_result_warning_count(result); i < n; ++i) {
    const char *kind = samna_result_warning_kind(result, i);
    if (kind != nullptr && std::strcmp(kind, wanted) == 0) return true;
  }
  return false;
}

// A stop at the stream limit fails a file as damage does: its output is not the whole document.
Verdict strictVerdict(const samna_result *result) {
  if (notSamna(result)) return {kFailed, Exit::kNotSamna, false, "not-samna"};
  // Damage is tested before the limit, so a result with both kinds is reported as "damaged".
  if (hasKind(result, "damage")) return {kFailed, Exit::kDamaged, false, "damaged"};
  if (hasKind(result, "limit")) return {kFailed, Exit::kDamaged, false, "limit"};
  return {kFailed, Exit::kFailure, false, "strict"};
}

}  // namespace

bool notSamna(const samna_result *result) {
  const char *confidence = samna_result_confidence(result);
  // A missing confidence does not count as "no".
  return confidence != nullptr && std::strcmp(confidence, "no") == 0;
}

Verdict judge(const samna_result *result, bool strict) {
  const int status = samna_result_status(result);
  if (status != SAMNA_OK) return {kFailed, exitForStatus(status), false};
  // No warnings is not enough: a result rated "no" goes on to the strict test too.
  if (samna_result_warning_count(result) == 0 && !notSamna(result)) return {kConverted, Exit::kOk, true};
  if (strict) return strictVerdict(result);
  return {kWarnings, Exit::kOk, true};
}

}  // namespace samna::cli
