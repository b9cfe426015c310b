// SPDX-License-Identifier: BSD-2-Clause
// What one finished conversion comes to: the report's status word and reason, the exit code
// and whether its output is kept.
#pragma once

#include <samna/convert.h>

#include "exit_codes.h"

namespace samna::cli {

inline constexpr const char *kConverted = "converted";
inline constexpr const char *kWarnings = "warnings";
inline constexpr const char *kSkipped = "skipped";
inline constexpr const char *kFailed = "failed";
inline constexpr const char *kPlanned = "planned";
inline constexpr const char *kRemoved = "removed";

struct Verdict {
  const char *word;
  Exit exit;
  bool keepOutput;
  const char *reason = nullptr;  // why it failed; null: none, or the result's own
};

// True when the core rates the input as no Samna document at all.
bool notSamna(const samna_result *result);

// A failed status fails; warnings, or an input that is no Samna document, are a success with
// warnings, or under --strict a failure: not-Samna first, then damage and the stream limit,
// then anything else.
Verdict judge(const samna_result *result, bool strict);

}  // namespace samna::cli
