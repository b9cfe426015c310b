#include "api/session.h"

#include <new>

namespace samna::convert {

std::unique_ptr<samna_result> openSession(const samna_converter *converter, const samna_input *input,
                                          InputFile &file) {
  std::unique_ptr<samna_result> result(new (std::nothrow) samna_result);
  if (result == nullptr) return nullptr;
  if (converter == nullptr || converter->status != SAMNA_OK) {
    result->status = converter == nullptr ? SAMNA_ERROR_ARGUMENT : converter->status;
    result->message = converter == nullptr ? "no converter" : converter->error;
    return result;
  }
  openInput(input, file);
  result->name = file.name;
  if (file.status != SAMNA_OK) {
    result->status = file.status;
    result->message = file.error;
    return result;
  }
  result->bytesIn = file.size;
  result->sha256In = file.sha256;
  return result;
}

}  // namespace samna::convert
