// SPDX-License-Identifier: BSD-2-Clause
#include "core.h"

#include "signals.h"

namespace samna::cli {

void ConverterFree::operator()(samna_converter *converter) const {
  // Must come before the free: a signal arriving in between would otherwise cancel a converter
  // that is gone.
  forgetOnSignal(converter);
  samna_converter_free(converter);
}

std::string converterError(const samna_converter *converter) {
  const char *error = samna_converter_error(converter);
  // The converter's own text is preferred; a null or empty one falls back to the general words for
  // its status.
  if (error != nullptr && *error != '\0') return error;
  return samna_status_message(samna_converter_status(converter));
}

Converter openConverter(const std::string &filter, const std::string &charset, Console &console, Exit &exit) {
  Converter converter(samna_converter_new(filter.empty() ? nullptr : filter.c_str(), charset.c_str()));
  if (converter == nullptr) {
    console.line(samna_status_message(SAMNA_ERROR_MEMORY));
    exit = Exit::kFailure;
    return nullptr;
  }
  // A converter that exists may still have failed to set up, so its status is checked as well.
  // `exit` is left untouched on success.
  const int status = samna_converter_status(converter.get());
  if (status == SAMNA_OK) {
    cancelOnSignal(converter.get());
    return converter;
  }
  console.line(converterError(converter.get()));
  exit = exitForStatus(status);
  return nullptr;
}

}  // namespace samna::cli
