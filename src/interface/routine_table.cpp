// SPDX-License-Identifier: BSD-2-Clause
// VwGetRtns: the one entry point a host looks up by name.
#include "samna/samna.h"

namespace {

constexpr uint16_t kFirstVersionWithSpecial = 19;

// Routines with differing signatures share one table, so the type is dropped here; an entry must
// be cast back to its routine's own type before it is called.
template <typename Routine>
VwRoutine entry(Routine routine) {
  return reinterpret_cast<VwRoutine>(routine);
}

}  // namespace

extern "C" void VwGetRtns(VwRoutine *table, uint16_t version) {
  table[VW_RTN_STREAM_OPEN] = entry(&VwStreamOpen);
  table[VW_RTN_STREAM_SECTION] = entry(&VwStreamSection);
  table[VW_RTN_STREAM_READ] = entry(&VwStreamRead);
  table[VW_RTN_STREAM_TELL] = entry(&VwStreamTell);
  table[VW_RTN_STREAM_SEEK] = entry(&VwStreamSeek);
  table[VW_RTN_GET_INFO] = entry(&VwGetInfo);
  table[VW_RTN_GET_DATA] = entry(&VwGetData);
  table[VW_RTN_SET_DATA] = entry(&VwSetData);
  table[VW_RTN_LOCAL_UP] = entry(&VwLocalUp);
  table[VW_RTN_LOCAL_DOWN] = entry(&VwLocalDown);
  table[VW_RTN_ALLOC_PROC] = entry(&VwAllocProc);
  table[VW_RTN_FREE_PROC] = entry(&VwFreeProc);
  table[VW_RTN_SET_USER] = entry(&VwSetUser);
  table[VW_RTN_SET_SO_RTN] = entry(&VwSetSoRtn);
  table[VW_RTN_STREAM_CLOSE] = entry(&VwStreamClose);
  // Stored explicitly, so whatever the caller's table held in these two slots before does not
  // survive.
  table[15] = nullptr;
  table[16] = nullptr;
  table[VW_RTN_STREAM_READ_RECORD] = entry(&VwStreamReadRecord);
  // With version 18 this slot is not written at all, not even with null, and keeps its earlier
  // contents; with 19 it is filled.
  if (version >= kFirstVersionWithSpecial) table[VW_RTN_DO_SPECIAL] = entry(&VwDoSpecial);
}
