// SPDX-License-Identifier: BSD-2-Clause
// Creating a converter (the filter loaded and checked, the charset table built), taking it for
// one call at a time, cancelling and freeing it.
#include "api/converter.h"

#include <new>

#include "api/hashes_left.h"
#include "api/result.h"

namespace samna::convert {

// Makes a converter, lends it to one call at a time and frees it, even under a running call. A
// failure to load the charset or filter is stored in the converter, where the status and error
// functions report it and ConverterUse turns it into a refusal. ConverterUse sets busy under
// useMutex; its destructor clears it and wakes a thread waiting in samna_converter_free. Refusals
// are ordinary results, null when there is no memory for one.
samna_result *failedResult(int status, std::string message) {
  auto *result = new (std::nothrow) samna_result;
  if (result == nullptr) return nullptr;
  result->status = status;
  result->message = std::move(message);
  return result;
}

ConverterUse::ConverterUse(samna_converter *converter) {
  if (converter == nullptr) {
    refusal_ = failedResult(SAMNA_ERROR_ARGUMENT, "no converter");
    return;
  }
  if (converter->status != SAMNA_OK) {
    refusal_ = failedResult(converter->status, converter->error);
    return;
  }
  {
    std::lock_guard lock(converter->useMutex);
    if (converter->busy) {
      refusal_ = failedResult(SAMNA_ERROR_ARGUMENT, "the converter is busy with another call: it does one at a time");
      return;
    }
    converter->busy = true;
    converter->user = std::this_thread::get_id();
  }
  converter_ = converter;
  // Checked after converter_ is set, so that the destructor clears busy for a cancelled call too.
  if (converter->cancel.requested()) {
    refusal_ = failedResult(SAMNA_ERROR_CANCELLED, samna_status_message(SAMNA_ERROR_CANCELLED));
  }
}

ConverterUse::~ConverterUse() {
  if (converter_ == nullptr) return;
  bool freeNow = false;
  {
    std::lock_guard lock(converter_->useMutex);
    converter_->busy = false;
    // Copied under the lock: once it is released, a thread waiting in samna_converter_free may
    // delete the converter.
    freeNow = converter_->freeWhenDone;
    // Notified with the lock held, so that the waiting thread cannot destroy idle while it is
    // still in use here.
    converter_->idle.notify_all();
  }
  if (freeNow) delete converter_;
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
    converter->status =
        failure == FilterLibrary::Failure::kMisfit ? SAMNA_ERROR_FILTER_MISFIT : SAMNA_ERROR_FILTER_MISSING;
    return converter;
  }
  const FilterLibrary &f = *converter->filter;
  // The identity keeps pointers, not copies, so it is filled after both loads, and neither the
  // filter nor the charset may be replaced afterwards.
  converter->identity = {f.path().c_str(),      f.sha256().c_str(),    f.filterId(),
                         f.buildDate().c_str(), f.buildTime().c_str(), converter->charset->name.c_str()};
  return converter;
}

// Under a running call: the call is cancelled and the converter freed once it has returned,
// by this thread after waiting, or by the call itself when it is this thread's own.
extern "C" void samna_converter_free(samna_converter *converter) {
  if (converter == nullptr) return;
  {
    std::unique_lock lock(converter->useMutex);
    if (converter->busy) {
      converter->cancel.request();
      // Waiting would never end here: busy is cleared by this same thread, when its ConverterUse
      // is destroyed.
      if (converter->user == std::this_thread::get_id()) {
        converter->freeWhenDone = true;
        return;
      }
      converter->idle.wait(lock, [converter] { return !converter->busy; });
    }
  }
  // The lock has been released by now, as a mutex must not be destroyed while held.
  delete converter;
}

// Does not look at busy, so it can reach a call under way. Without one, the request stays and the
// next ConverterUse is refused, until a call with 0 clears it.
extern "C" void samna_converter_cancel(samna_converter *converter, int cancelled) {
  if (converter == nullptr) return;
  if (cancelled != 0) {
    converter->cancel.request();
  } else {
    converter->cancel.clear();
  }
}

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

namespace samna::convert {

void leaveHashesToCaller(samna_converter *converter) {
  if (converter != nullptr) converter->hashes = false;
}

}  // namespace samna::convert
