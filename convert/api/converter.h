// SPDX-License-Identifier: BSD-2-Clause
// The converter behind the opaque samna_converter: the loaded filter, the charset table, what it
// keeps from one document to the next, and the rule of one call at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "loading/cancellation.h"
#include "loading/charset.h"
#include "loading/filter_library.h"
#include "loading/private_folder.h"
#include "loading/side_thread.h"
#ifdef SAMNA_PDF
#include "render/pdf_office.h"
#endif
#include "samna/convert.h"

struct samna_converter {
  int status = SAMNA_OK;
  std::string error;
  std::unique_ptr<samna::convert::FilterLibrary> filter;
  std::optional<samna::convert::Charset> charset;
  samna_filter_identity identity{};
  // LibreOffice's user profile for the formats it makes: made at the first such document, kept
  // for the next ones, removed with the converter.
  samna::convert::PrivateFolder officeProfile{"samna-office"};
#ifdef SAMNA_PDF
  // LibreOffice kept running for PDF from the first on, with that profile; it ends first.
  samna::convert::PdfOffice pdfOffice{officeProfile};
#endif
  samna::convert::Cancellation cancel;
  // SHA-256 of each input and output. Off only for a caller inside the core's own build that
  // hashes later, and only what it needs (the web build's bridge, on its one thread): the
  // results then carry kHashLeftToCaller where the digests would stand.
  bool hashes = true;
  // Threads beside the calls: the structural walk's, and the output hash's.
  samna::convert::SideThread walking;
  samna::convert::SideThread hashing;

  // One call at a time (see ConverterUse).
  std::mutex useMutex;
  std::condition_variable idle;
  bool busy = false;
  std::thread::id user;
  bool freeWhenDone = false;
};

namespace samna::convert {

// A result that failed before anything was read.
samna_result *failedResult(int status, std::string message);

// The converter taken for one call: refused when it is null or unusable, busy with another call
// (on another thread, or the caller's own from inside a callback), or cancelled. Given back when
// the object goes; a converter freed meanwhile is freed then.
class ConverterUse {
 public:
  explicit ConverterUse(samna_converter *converter);
  ~ConverterUse();
  ConverterUse(const ConverterUse &) = delete;
  ConverterUse &operator=(const ConverterUse &) = delete;

  // Null when the call may go on; else the result that refuses it.
  samna_result *refusal() { return refusal_; }

 private:
  samna_converter *converter_ = nullptr;  // held, when the call may go on
  samna_result *refusal_ = nullptr;
};

}  // namespace samna::convert
