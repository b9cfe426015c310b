#include "verdict.h"

#include <cstring>

namespace samna::cli {
namespace {

constexpr const char *kDamage = "damage";

bool damaged(const samna_result *result) {
  for (size_t i = 0, n = samna_result_warning_count(result); i < n; ++i) {
    const char *kind = samna_result_warning_kind(result, i);
    if (kind != nullptr && std::strcmp(kind, kDamage) == 0) return true;
  }
  return false;
}

Exit strictExit(const samna_result *result) {
  if (notSamna(result)) return Exit::kNotSamna;
  if (damaged(result)) return Exit::kDamaged;
  return Exit::kFailure;
}

}  // namespace

bool notSamna(const samna_result *result) {
  const char *confidence = samna_result_confidence(result);
  return confidence != nullptr && std::strcmp(confidence, "no") == 0;
}

Verdict judge(const samna_result *result, bool strict) {
  const int status = samna_result_status(result);
  if (status != SAMNA_OK) return {kFailed, exitForStatus(status), false};
  if (samna_result_warning_count(result) == 0 && !notSamna(result)) {
    return {kConverted, Exit::kOk, true};
  }
  if (strict) return {kFailed, strictExit(result), false};
  return {kWarnings, Exit::kOk, true};
}

}  // namespace samna::cli
