// The converter behind the opaque samna_converter: the loaded filter and the charset table.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loading/charset.h"
#include "loading/filter_library.h"
#include "loading/private_folder.h"
#include "samna/convert.h"

struct samna_converter {
  int status = SAMNA_OK;
  std::string error;
  std::unique_ptr<samna::convert::FilterLibrary> filter;
  std::optional<samna::convert::Charset> charset;
  samna_filter_identity identity{};
  // LibreOffice's user profile for the formats it makes: made at the first such document, kept
  // for the next ones, removed with the converter. A converter is used by one thread at a time,
  // so each parallel worker has a profile of its own.
  samna::convert::PrivateFolder officeProfile{"samna-office"};
};

namespace samna::convert {

// A result that failed before anything was read.
samna_result *failedResult(int status, std::string message);

}  // namespace samna::convert
