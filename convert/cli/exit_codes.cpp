// SPDX-License-Identifier: BSD-2-Clause
#include "exit_codes.h"

#include <samna/convert.h>

#include <array>

namespace samna::cli {
namespace {

// Highest first: the order in which a batch reports its outcomes.
constexpr std::array kPrecedence{Exit::kInterrupted, Exit::kUsage,   Exit::kFilter,   Exit::kOutput,  Exit::kExternal,
                                 Exit::kInput,       Exit::kDamaged, Exit::kNotSamna, Exit::kFailure, Exit::kOk};

// Gives the place of an exit code in kPrecedence, so the smaller rank wins: kInterrupted is 0,
// kUsage is 1 and kOk is 9. A code that is not in the table gets 10, behind even kOk, so a new
// Exit value needs a place in kPrecedence or worse() lets a success hide it.
size_t rank(Exit exit) {
  for (size_t i = 0; i < kPrecedence.size(); ++i) {
    if (kPrecedence[i] == exit) return i;
  }
  return kPrecedence.size();
}

struct StatusExit {
  int status;
  Exit exit;
};

constexpr StatusExit kStatusExits[] = {
    {SAMNA_OK, Exit::kOk},
    {SAMNA_ERROR_ARGUMENT, Exit::kFailure},
    {SAMNA_ERROR_CHARSET, Exit::kUsage},
    {SAMNA_ERROR_FILTER_MISSING, Exit::kFilter},
    {SAMNA_ERROR_FILTER_MISFIT, Exit::kFilter},
    {SAMNA_ERROR_INPUT, Exit::kInput},
    {SAMNA_ERROR_NOT_SAMNA, Exit::kNotSamna},
    {SAMNA_ERROR_DAMAGED, Exit::kDamaged},
    {SAMNA_ERROR_OUTPUT, Exit::kOutput},
    {SAMNA_ERROR_MEMORY, Exit::kFailure},
    {SAMNA_ERROR_STOPPED, Exit::kFailure},
    {SAMNA_ERROR_EXTERNAL, Exit::kExternal},
};

}  // namespace

// Compares ranks, not the numbers of the codes: worse(kDamaged, kUsage) sets 6 against 1 and gives
// kUsage, though its code 2 is the smaller number. Starting from kOk, a caller can fold the
// outcomes of many files one by one.
Exit worse(Exit a, Exit b) { return rank(a) <= rank(b) ? a : b; }

Exit exitForStatus(int status) {
  for (const StatusExit &entry : kStatusExits) {
    if (entry.status == status) return entry.exit;
  }
  // A status without a row, such as SAMNA_ERROR_CANCELLED, counts as a plain failure.
  return Exit::kFailure;
}

// The last sentence repeats the order of kPrecedence by hand, so the two have to change together.
const char *const kExitCodesHelp =
    "Exit codes:\n"
    "  0    success (warnings allowed unless --strict)\n"
    "  1    another failure: memory exhausted, or under --strict a warning other than damage\n"
    "  2    usage error, including an unknown charset\n"
    "  3    the filter library is missing or does not fit\n"
    "  4    a file is missing or unreadable\n"
    "  5    a file named is no Samna document (or under --strict one walked)\n"
    "  6    a damaged document, or a stream stopped at its limit, under --strict\n"
    "  7    an output or the report could not be written, is another input's or is in\n"
    "       the way\n"
    "  8    a program a format needs (LibreOffice for pdf) is missing, failed or ran too long\n"
    "  130  interrupted\n"
    "When files end differently, the code is the first of 130, 2, 3, 7, 8, 4, 6, 5, 1, 0 that\n"
    "any of them has.\n";

}  // namespace samna::cli
