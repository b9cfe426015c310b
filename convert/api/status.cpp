// SPDX-License-Identifier: BSD-2-Clause
// The message of every status code: the one place these texts exist.
#include <array>

#include "samna/convert.h"

namespace {

// Turns status codes into text by using the code itself as the index, so these entries must stand
// in the order of the codes' values. A text left out at the end would still compile and leave a
// null pointer.
constexpr std::array<const char *, SAMNA_STATUS_COUNT> kMessages = {
    "success",
    "invalid argument",
    "unknown or multi-byte charset",
    "filter library missing",
    "filter library does not fit",
    "input file missing or unreadable",
    "not a Samna document",
    "damaged document",
    "output not writable",
    "out of memory",
    "stopped by the caller",
    "external program failed",
    "cancelled",
};

}  // namespace

extern "C" const char *samna_status_message(int status) {
  // Checked before the cast, which would turn a negative status into a huge index.
  if (status < 0 || status >= SAMNA_STATUS_COUNT) return "unknown status";
  return kMessages[static_cast<size_t>(status)];
}

extern "C" const char *samna_convert_version(void) { return SAMNA_CONVERT_VERSION; }
