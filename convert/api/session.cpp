#include "api/session.h"

#include <new>

namespace samna::convert {

bool hashSession(InputFile &file, samna_result &result) {
  if (!hashInput(file)) {
    result.status = file.status;
    result.message = file.error;
    return false;
  }
  result.bytesIn = file.size;
  result.sha256In = file.sha256;
  return true;
}

std::unique_ptr<samna_result> openSession(const samna_converter *converter, const samna_input *input,
                                          InputFile &file, bool hash) {
  std::unique_ptr<samna_result> result(new (std::nothrow) samna_result);
  if (result == nullptr) return nullptr;
  if (converter == nullptr || converter->status != SAMNA_OK) {
    result->status = converter == nullptr ? SAMNA_ERROR_ARGUMENT : converter->status;
    result->message = converter == nullptr ? "no converter" : converter->error;
    return result;
  }
  openInput(input, file, hash);
  result->name = file.name;
  if (file.status != SAMNA_OK) {
    result->status = file.status;
    result->message = file.error;
    return result;
  }
  if (hash) {
    result->bytesIn = file.size;
    result->sha256In = file.sha256;
  }
  return result;
}

}  // namespace samna::convert
