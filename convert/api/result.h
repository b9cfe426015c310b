// SPDX-License-Identifier: BSD-2-Clause
// What one conversion, read or info did, behind the opaque samna_result of the C interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samna/convert.h"

namespace samna::convert {

// Something noticed about a document: "damage" (the file is not as the format says), "note"
// (allowed but unusual), "charset" (characters the charset cannot show), "limit" (a cap hit).
struct Warning {
  std::string kind;
  std::string message;
  int64_t streamOffset = -1;  // in the logical byte stream; -1 when unknown
  int64_t fileOffset = -1;    // in the file; -1 when unknown
};

struct Warnings {
  std::vector<Warning> items;
  // At most this many are kept; the rest are counted in `dropped`.
  static constexpr size_t kMax = 1000;
  uint64_t dropped = 0;

  void add(std::string kind, std::string message, int64_t streamOffset, int64_t fileOffset) {
    if (items.size() < kMax) {
      items.push_back({std::move(kind), std::move(message), streamOffset, fileOffset});
    } else {
      ++dropped;
    }
  }
  bool any() const { return !items.empty(); }
};

}  // namespace samna::convert

struct samna_result {
  int status = SAMNA_OK;
  std::string message;  // empty when the status is SAMNA_OK
  std::string reason;   // the report's word for a failure; empty: the status's own
  std::string name;     // the input's name for messages
  uint64_t paragraphs = 0;
  uint64_t characters = 0;
  uint64_t bytesIn = 0;
  uint64_t bytesOut = 0;
  std::string sha256In;
  std::string sha256Out;
  std::string confidence = "no";
  bool salvaged = false;
  samna::convert::Warnings warnings;

  // Fails the call with `status`, its message after the input's name, and a reason word.
  void fail(int failed, const std::string &detail, const char *why = nullptr) {
    status = failed;
    message = name.empty() ? detail : name + ": " + detail;
    reason = why != nullptr ? why : "";
  }
};

namespace samna::convert {

// The report's word for a failed status: "memory", "output", "external", "cancelled", ...
const char *statusReason(int status);

}  // namespace samna::convert
