// SPDX-License-Identifier: BSD-2-Clause
// A host for the fuzz targets: it installs the output routines, keeps the calls of one read call
// and checks every call against what the filter may send, so that a wrong call is a crash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "samna/samna.h"

// A failed check aborts, whatever the build type, so that libFuzzer keeps the input.
#define SAMNA_FUZZ_CHECK(condition)                                                            \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

namespace samna::fuzz {

// One output call: its id and up to four arguments (a SoTab's four fields, in order).
struct Call {
  int32_t id;
  int64_t args[4];
  bool operator==(const Call &) const = default;
};

class CheckingHost {
 public:
  // withBreak: whether SoBreak is installed; without it the slot keeps SODummy.
  explicit CheckingHost(bool withBreak = true) : withBreak_(withBreak) {}
  CheckingHost(const CheckingHost &) = delete;
  CheckingHost &operator=(const CheckingHost &) = delete;

  // Installs the output routines and the user words; after VwLocalUp.
  void install(SamProc *context);

  // The answer to every SoBreak kind 1.
  int32_t breakAnswer = 1;

  // Around one VwStreamRead: `save` is the SamSave as VwGetData gives it just before the call;
  // the call must begin by reporting its attribute bits and indents.
  void beginRead(const uint8_t save[24]);
  void endRead(int32_t result);

  // Around steps of the filter called directly (no read call): the host believes every
  // attribute to be in the state `attrBits` gives.
  void beginDirect(uint8_t attrBits);
  void endDirect();

  // The calls since the last begin.
  const std::vector<Call> &calls() const { return calls_; }
  // Whether the last read call ended the document with SoBreak kind 2.
  bool documentEnded() const { return ended_; }
  // SoTab calls between the last SoTabsBegin and SoTabsEnd.
  int lastTabCount() const { return lastTabs_; }

  void onCall(const Call &call);

 private:
  void checkPrologue(const Call &call, size_t index);
  void checkAttr(const Call &call);
  int32_t answer(const Call &call);
  friend struct HostCalls;

  bool withBreak_;
  bool inRead_ = false;
  bool direct_ = false;
  bool finished_ = false;  // the read call delivered its last call (a stop or the document end)
  bool ended_ = false;
  bool inTabs_ = false;
  int tabs_ = 0;
  int lastTabs_ = 0;
  int64_t pendingIndents_ = -1;  // SoMargins was called: SoIndents(left, 0, left) must follow
  uint8_t expectedBits_ = 0;
  uint8_t expectedLeft_ = 0, expectedFirst_ = 0;
  bool attrOn_[16] = {};
  std::vector<Call> calls_;
};

inline constexpr VwUser kUser2 = 0x5A4D17;

// Prints calls one a line ("char 65", "attr 2 1", ...) to stderr, for a failed comparison.
void printCalls(const char *title, const std::vector<Call> &calls);

}  // namespace samna::fuzz
