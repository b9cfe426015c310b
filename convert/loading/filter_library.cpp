// SPDX-License-Identifier: BSD-2-Clause
// What a host checks once it has VwGetRtns, however it found it: the routine table, the filter
// ids, the sizes of its save and data areas, its build stamps and the entries a read needs.
#include "loading/filter_library.h"

#include <cstring>
#include <vector>

namespace samna::convert {

bool FilterLibrary::fit(GetRoutines getRtns, CharTell charTell, std::string &error) {
  if (getRtns == nullptr) {
    error = "it has no VwGetRtns";
    return false;
  }
  getRtns(table_, kInterfaceVersion);
  const auto getInfo = routine<VwGetInfoRtn>(VW_RTN_GET_INFO);
  if (getInfo == nullptr) {
    error = "its routine table has no VwGetInfo";
    return false;
  }
  uint16_t count = 0, save = 0, data = 0;
  if (getInfo(&count, VW_INFO_FILTER_COUNT, nullptr) != 1 || count == 0 || count > 64) {
    error = "it reports no filter ids";
    return false;
  }
  // Id 7 writes one word per filter id: the buffer is sized from id 6.
  std::vector<uint16_t> ids(count);
  if (getInfo(ids.data(), VW_INFO_FILTER_IDS, nullptr) != 1 || ids[0] != kFilterId) {
    error = "filter id " + std::to_string(ids[0]) + ", expected " + std::to_string(kFilterId);
    return false;
  }
  filterId_ = ids[0];
  if (getInfo(&save, VW_INFO_SAVE_SIZE, nullptr) != 1 || save != kSaveSize) {
    error = "save area of " + std::to_string(save) + " bytes, expected " + std::to_string(kSaveSize);
    return false;
  }
  if (getInfo(&data, VW_INFO_DATA_SIZE, nullptr) != 1 || data != kDataSize) {
    error = "data area of " + std::to_string(data) + " bytes, expected " + std::to_string(kDataSize);
    return false;
  }
  char date[12] = {}, time[9] = {};
  if (getInfo(date, VW_INFO_BUILD_DATE, nullptr) == 1) buildDate_.assign(date, strnlen(date, sizeof date));
  if (getInfo(time, VW_INFO_BUILD_TIME, nullptr) == 1) buildTime_.assign(time, strnlen(time, sizeof time));
  for (int entry : {VW_RTN_STREAM_OPEN, VW_RTN_STREAM_SECTION, VW_RTN_STREAM_READ, VW_RTN_LOCAL_UP, VW_RTN_LOCAL_DOWN,
                    VW_RTN_ALLOC_PROC, VW_RTN_FREE_PROC, VW_RTN_SET_USER, VW_RTN_SET_SO_RTN, VW_RTN_STREAM_CLOSE}) {
    if (table_[entry] == nullptr) {
      error = "its routine table lacks entry " + std::to_string(entry);
      return false;
    }
  }
  charTell_ = charTell;
  return true;
}

}  // namespace samna::convert
