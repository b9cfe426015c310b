// SPDX-License-Identifier: BSD-2-Clause
// Owning handles for the converter core's objects.
#pragma once

#include <samna/convert.h>

#include <memory>
#include <string>

#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

// A converter is cancelled by the first SIGINT or SIGTERM for as long as it lives.
struct ConverterFree {
  void operator()(samna_converter *converter) const;
};
struct ResultFree {
  void operator()(samna_result *result) const { samna_result_free(result); }
};

using Converter = std::unique_ptr<samna_converter, ConverterFree>;
using Result = std::unique_ptr<samna_result, ResultFree>;

// Why a converter is not usable, as the core words it.
std::string converterError(const samna_converter *converter);

// A usable converter over the filter (empty: the core searches for it) and charset; else null,
// with the core's reason on standard error and the exit code it stands for in `exit`.
Converter openConverter(const std::string &filter, const std::string &charset, Console &console, Exit &exit);

}  // namespace samna::cli
