// SPDX-License-Identifier: BSD-2-Clause
// VwGetInfo: the twelve information ids, each answered with fixed bytes.
#include <cstring>

#include "interface/samproc.h"

namespace {

// Answers an information query by copying the bytes of one constant table entry into the caller's
// buffer. An entry's place is its id less one, so the order of the table must not change. The kind
// sets the size written: 2 bytes, 4 bytes, or a text with its NUL. No buffer length is passed, so
// the caller must have room for the answer, at most 12 bytes.
constexpr uint16_t kFilterId = 1011;  // overlayId of VwSamOverlayId[0]

// value serves kWord and kLong; text and textSize serve kText alone.
struct Answer {
  enum Kind { kWord, kLong, kText } kind;
  uint32_t value;
  const char *text;  // with its NUL
  size_t textSize;
};

constexpr char kBuildDate[] = "Oct 12 1995";
constexpr char kBuildTime[] = "17:02:50";
static_assert(sizeof(kBuildDate) == 12 && sizeof(kBuildTime) == 9);

constexpr Answer word(uint32_t value) { return {Answer::kWord, value, nullptr, 0}; }

constexpr Answer kAnswers[] = {
    word(kSaveSize),                                     // 1: size of SamSave
    word(kDataSize),                                     // 2: size of the data area
    word(0),                                             // 3
    word(400),                                           // 4
    word(sizeof(OverlayEntry) * 10),                     // 5: size of VwSamOverlayId
    word(1),                                             // 6: number of filter ids
    word(kFilterId),                                     // 7: the filter ids
    {Answer::kText, 0, kBuildDate, sizeof(kBuildDate)},  // 8
    {Answer::kText, 0, kBuildTime, sizeof(kBuildTime)},  // 9
    word(0),                                             // 10
    word(0),                                             // 11
    {Answer::kLong, 0x12345678u, nullptr, 0},            // 12
};
constexpr uint16_t kInfoIdCount = sizeof(kAnswers) / sizeof(kAnswers[0]);
// Adding or dropping an entry stops the build; swapping two does not.
static_assert(kInfoIdCount == VW_INFO_12);

void write(void *buffer, const Answer &answer) {
  switch (answer.kind) {
    case Answer::kWord: {
      // Narrowed before the copy, so the two bytes hold the value in either byte order.
      const uint16_t value = static_cast<uint16_t>(answer.value);
      std::memcpy(buffer, &value, sizeof value);
      break;
    }
    case Answer::kLong: std::memcpy(buffer, &answer.value, sizeof answer.value); break;
    case Answer::kText: std::memcpy(buffer, answer.text, answer.textSize); break;
  }
}

}  // namespace

extern "C" int32_t VwGetInfo(void *buffer, uint16_t id, SamProc * /*context*/) {
  // Id 0 would index before the table; a refused id leaves the buffer untouched.
  if (id < 1 || id > kInfoIdCount) return 0;
  write(buffer, kAnswers[id - 1]);
  return 1;
}
