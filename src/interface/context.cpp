// SPDX-License-Identifier: BSD-2-Clause
// Allocation of the context block and the host's access to its save area and output table.
#include <cstdlib>
#include <cstring>

#include "interface/output.h"

extern "C" SamProc *VwAllocProc(void) {
  auto *context = static_cast<SamProc *>(std::calloc(1, sizeof(SamProc)));
  // A block used before VwLocalUp never calls an undefined routine.
  if (context != nullptr) samna::out::resetTable(context);
  return context;
}

extern "C" void VwFreeProc(SamProc *context) { std::free(context); }

extern "C" void VwGetData(void *save, SamProc *context) { std::memcpy(save, &context->data.save, kSaveSize); }

extern "C" void VwSetData(const void *save, SamProc *context) { std::memcpy(&context->data.save, save, kSaveSize); }

extern "C" void VwSetUser(VwUser user1, VwUser user2, SamProc *context) {
  context->user1 = user1;
  context->user2 = user2;
}

extern "C" void VwSetSoRtn(int16_t id, VwRoutine routine, SamProc *context) {
  const int index = samna::out::tableIndex(id);
  if (index < 0) return;
  context->soTable[index] = routine != nullptr ? routine : samna::out::dummyRoutine();
}

extern "C" void *SUAlloc(uint32_t size, int32_t /*second*/) { return std::calloc(1, size); }
