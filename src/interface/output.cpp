// SPDX-License-Identifier: BSD-2-Clause
#include "interface/output.h"

namespace samna::out {

// Points every slot at SODummy, which call() skips and reads as 0.
void resetTable(SamProc *context) {
  for (VwRoutine &slot : context->soTable) slot = dummyRoutine();
}

}  // namespace samna::out
