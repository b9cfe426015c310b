// SPDX-License-Identifier: BSD-2-Clause
/* A library that looks like the filter from outside but reports another filter id: the
 * converter must refuse it. */
#include <stdint.h>
#include <string.h>

typedef void (*Routine)(void);

static int32_t getInfo(void *buffer, uint16_t id, void *context) {
  uint16_t value = 0;
  (void)context;
  switch (id) {
    case 1: value = 24; break;
    case 2: value = 4388; break;
    case 6: value = 1; break;
    case 7: value = FAKE_FILTER_ID; break;
    default: return 0;
  }
  memcpy(buffer, &value, sizeof value);
  return 1;
}

__attribute__((visibility("default"))) void VwGetRtns(Routine *table, uint16_t version) {
  int i;
  (void)version;
  for (i = 0; i < 18; ++i) table[i] = (Routine)getInfo;
  table[5] = (Routine)getInfo;
}
