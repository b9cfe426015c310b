// Creating a converter: the filter loaded and checked, the charset table built.
#include "api/converter.h"

#include <new>

#include "api/result.h"

namespace samna::convert {

samna_result *failedResult(int status, std::string message) {
  auto *result = new (std::nothrow) samna_result;
  if (result == nullptr) return nullptr;
  result->status = status;
  result->message = std::move(message);
  return result;
}

}  // namespace samna::convert

using samna::convert::Charset;
using samna::convert::FilterLibrary;

extern "C" samna_converter *samna_converter_new(const char *filterPath, const char *charset) {
  auto *converter = new (std::nothrow) samna_converter;
  if (converter == nullptr) return nullptr;
  // The charset first: a bad name is an error before any library is touched.
  const std::string name = charset != nullptr && *charset != '\0' ? charset : samna::convert::kDefaultCharset;
  converter->charset = Charset::load(name, converter->error);
  if (!converter->charset) {
    converter->status = SAMNA_ERROR_CHARSET;
    return converter;
  }
  FilterLibrary::Failure failure = FilterLibrary::Failure::kNone;
  converter->filter = FilterLibrary::load(filterPath, failure, converter->error);
  if (!converter->filter) {
    converter->status = failure == FilterLibrary::Failure::kMisfit ? SAMNA_ERROR_FILTER_MISFIT
                                                                   : SAMNA_ERROR_FILTER_MISSING;
    return converter;
  }
  const FilterLibrary &f = *converter->filter;
  converter->identity = {f.path().c_str(),      f.sha256().c_str(),        f.filterId(),
                         f.buildDate().c_str(), f.buildTime().c_str(), converter->charset->name.c_str()};
  return converter;
}

extern "C" void samna_converter_free(samna_converter *converter) { delete converter; }

extern "C" int samna_converter_status(const samna_converter *converter) {
  return converter != nullptr ? converter->status : SAMNA_ERROR_ARGUMENT;
}

extern "C" const char *samna_converter_error(const samna_converter *converter) {
  if (converter == nullptr) return "no converter";
  return converter->status == SAMNA_OK ? "" : converter->error.c_str();
}

extern "C" const samna_filter_identity *samna_converter_identity(const samna_converter *converter) {
  return converter != nullptr && converter->status == SAMNA_OK ? &converter->identity : nullptr;
}
