// SPDX-License-Identifier: BSD-2-Clause
// Screening a file before a batch plans its output: the cheap checks of info/screen.h.
#include "info/screen.h"

#include <new>

#include "api/converter.h"
#include "api/options.h"
#include "api/result.h"
#include "loading/input_file.h"
#include "salvage/salvage.h"

using namespace samna::convert;

extern "C" samna_result *samna_screen(samna_converter *converter, const samna_input *input,
                                      const samna_options *options) {
  samna_options resolved;
  if (!readOptions(options, resolved)) return failedResult(SAMNA_ERROR_ARGUMENT, "options of an unknown size");
  if (converter == nullptr) return failedResult(SAMNA_ERROR_ARGUMENT, "no converter");
  if (converter->status != SAMNA_OK) return failedResult(converter->status, converter->error);
  auto *result = new (std::nothrow) samna_result;
  if (result == nullptr) return nullptr;
  InputFile file;
  openInput(input, file, false);
  result->name = file.name;
  if (file.status != SAMNA_OK) {
    result->status = file.status;
    result->message = file.error;
    if (file.reason != nullptr) result->reason = file.reason;
    return result;
  }
  result->bytesIn = file.size;
  // Under salvage the repaired view is what a conversion reads, and so what is rated.
  std::unique_ptr<salvage::RepairedView> view;
  if (resolved.salvage != SAMNA_SALVAGE_OFF) {
    view = salvage::RepairedView::build(
        file.file, file.size, resolved.salvage == SAMNA_SALVAGE_ALL ? salvage::Mode::kAll : salvage::Mode::kChain);
    result->salvaged = view != nullptr;
  }
  result->confidence =
      confidenceWord(view != nullptr ? screenFile(view->file(), view->size()) : screenFile(file.file, file.size));
  return result;
}
