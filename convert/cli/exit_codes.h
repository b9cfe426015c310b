// SPDX-License-Identifier: BSD-2-Clause
// The tool's exit codes, what each core status means for them, and which code a batch with
// several outcomes ends with.
#pragma once

namespace samna::cli {

enum class Exit : int {
  kOk = 0,
  kFailure = 1,       // anything else: memory exhausted, a warning other than damage under --strict
  kUsage = 2,         // the command line is wrong (or names an unknown charset)
  kFilter = 3,        // the filter library is missing or does not fit
  kInput = 4,         // a file is missing or unreadable
  kNotSamna = 5,      // not a Samna document, under --strict
  kDamaged = 6,       // a damaged document, under --strict
  kOutput = 7,        // an output could not be written, or is already another input's
  kExternal = 8,      // a program a format needs (LibreOffice for PDF) is missing, failed or hung
  kInterrupted = 130  // SIGINT or SIGTERM
};

// The code of the two that outranks the other: 130, 2, 3, 7, 8, 4, 6, 5, 1, 0.
Exit worse(Exit a, Exit b);

// The exit code a failed core status (samna_status) stands for.
Exit exitForStatus(int status);

inline int code(Exit exit) { return static_cast<int>(exit); }

// The list of exit codes and their precedence, as --help shows it.
extern const char *const kExitCodesHelp;

}  // namespace samna::cli
