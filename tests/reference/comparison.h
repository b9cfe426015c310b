// SPDX-License-Identifier: BSD-2-Clause
// A document read by a host that writes down everything it can see: every output call with its
// arguments and the context and character buffer as the call finds them, every operation on its
// BlockFile, every result, and the whole state after each routine returns. Two readers that
// give the same trace for a document and a host behaviour cannot be told apart by that host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samna/samna.h"

namespace samna::reference {

// How the host behaves while it reads.
struct HostBehaviour {
  bool everyRoutine = true;    // false: SoChar and SoBreak only, the rest left at the default
  uint32_t stopEvery = 0;      // answer 1 to every n-th paragraph break; 0: never
  uint32_t readSize = 0;       // reads deliver at most this many bytes; 0: what is asked
  uint32_t failTellEvery = 0;  // every n-th tell of the file reports an error; 0: none
  bool restores = false;       // positions recorded after every read call and gone back to
};

using ReadRoutine = int32_t (*)(CharFile *, SamProc *);

// The trace of a whole document read with `read` standing in for VwStreamRead, in at most
// `maxCalls` read calls.
std::string trace(const std::vector<uint8_t> &file, const HostBehaviour &host, ReadRoutine read,
                  uint32_t maxCalls = 100000);

// Where two traces part: the first differing line with the few before it; empty when equal.
std::string difference(const std::string &expected, const std::string &actual);

}  // namespace samna::reference
