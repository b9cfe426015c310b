// Owning handles for the converter core's objects.
#pragma once

#include <memory>
#include <string>

#include <samna/convert.h>

#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

struct ConverterFree {
  void operator()(samna_converter *converter) const { samna_converter_free(converter); }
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
Converter openConverter(const std::string &filter, const std::string &charset, Console &console,
                        Exit &exit);

}  // namespace samna::cli
