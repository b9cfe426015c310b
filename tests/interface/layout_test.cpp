// SPDX-License-Identifier: BSD-2-Clause
// The widths, offsets, values and routine types a host compiles against, beyond those that
// interface/samproc.h and input/charfile.h check where the records are defined.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "interface/samproc.h"

namespace samna::test {
namespace {

// Scalars: pointer-wide user words, table entries the size of a code pointer.
static_assert(std::is_same_v<VwUser, uintptr_t>);
// An entry is as wide as a data pointer, so the table sizes below follow the platform: 19 entries
// take 152 bytes with 8-byte pointers and 76 with 4-byte ones.
static_assert(sizeof(VwRoutine) == sizeof(void *));
// Indexes run from 0 to 18, so VW_RTN_DO_SPECIAL, held at 18 below, is the last entry and nothing
// but routines fits in the table.
static_assert(sizeof(RoutineTable) == 19 * sizeof(VwRoutine));

// Records the host sees, field by field.
static_assert(offsetof(SoTabStop, type) == 0 && offsetof(SoTabStop, alignChar) == 2);
// With two-byte steps up to offset 6, the next field can start at 8, which is where stopBytes in
// output_table_test.cpp puts the position.
static_assert(offsetof(SoTabStop, leader) == 4 && offsetof(SoTabStop, unused) == 6);
static_assert(offsetof(FileInfo, fileType) == 0 && offsetof(FileInfo, fileFlags) == 2);
static_assert(offsetof(OverlayEntry, overlayId) == 0);
// Total and count together fix the size of an entry: 440 / 10 = 44 bytes, with no room for padding
// between entries.
static_assert(sizeof(VwSamOverlayId) == 440 && sizeof(VwSamOverlayId) / sizeof(VwSamOverlayId[0]) == 10);
static_assert(std::is_const_v<std::remove_extent_t<decltype(VwSamOverlayId)>>);
static_assert(offsetof(RelatedSpec, related) == 0 && offsetof(RelatedSpec, name) == sizeof(void *));
// BlockFile is checked in pointer-wide slots: slot 2 lies at byte 16 and slot 5 at byte 40 when
// pointers take 8 bytes.
static_assert(offsetof(BlockFile, unused2) == 2 * sizeof(void *));
static_assert(offsetof(BlockFile, unused5) == 5 * sizeof(void *));

// The context: the data area first, the output table and user words after it.
static_assert(offsetof(SamProc, data) == 0 && offsetof(SamData, save) == 0);
// One entry for each output id from 1 to 65, so this count has to move together with SO_ID_COUNT.
static_assert(sizeof(SamProc::soTable) == 65 * sizeof(VwRoutine));
// This and the next assert together say that the table starts at the first aligned offset after
// the data area. With 4388 bytes of data and 8-byte pointers that is 4392, a gap of 4; with 4-byte
// pointers it is 4388 itself.
static_assert(offsetof(SamProc, soTable) % alignof(VwRoutine) == 0);
static_assert(offsetof(SamProc, soTable) - sizeof(SamData) < alignof(VwRoutine));

// RoutineTable entries and their places.
static_assert(VW_RTN_STREAM_OPEN == 0 && VW_RTN_STREAM_SECTION == 1 && VW_RTN_STREAM_READ == 2);
static_assert(VW_RTN_STREAM_TELL == 3 && VW_RTN_STREAM_SEEK == 4 && VW_RTN_GET_INFO == 5);
static_assert(VW_RTN_GET_DATA == 6 && VW_RTN_SET_DATA == 7 && VW_RTN_LOCAL_UP == 8);
static_assert(VW_RTN_LOCAL_DOWN == 9 && VW_RTN_ALLOC_PROC == 10 && VW_RTN_FREE_PROC == 11);
static_assert(VW_RTN_SET_USER == 12 && VW_RTN_SET_SO_RTN == 13 && VW_RTN_STREAM_CLOSE == 14);
// Hosts pick routines by these numbers, so a routine inserted earlier in the table would shift the
// later ones and make a compiled host call the wrong entry.
static_assert(VW_RTN_STREAM_READ_RECORD == 17 && VW_RTN_DO_SPECIAL == 18);

// The types a host casts the entries to are the routines' own.
static_assert(std::is_same_v<decltype(&VwStreamOpen), VwStreamOpenRtn>);
// Calling through a function pointer of another type is undefined in C++, so the types must be
// identical and not merely convertible. Changing one parameter's width in a routine alone stops
// the build here.
static_assert(std::is_same_v<decltype(&VwStreamSection), VwStreamSectionRtn>);
static_assert(std::is_same_v<decltype(&VwStreamRead), VwStreamReadRtn>);
static_assert(std::is_same_v<decltype(&VwStreamTell), VwStreamTellRtn>);
static_assert(std::is_same_v<decltype(&VwStreamSeek), VwStreamSeekRtn>);
static_assert(std::is_same_v<decltype(&VwGetInfo), VwGetInfoRtn>);
static_assert(std::is_same_v<decltype(&VwGetData), VwGetDataRtn>);
static_assert(std::is_same_v<decltype(&VwSetData), VwSetDataRtn>);
static_assert(std::is_same_v<decltype(&VwLocalUp), VwLocalUpRtn>);
static_assert(std::is_same_v<decltype(&VwLocalDown), VwLocalDownRtn>);
static_assert(std::is_same_v<decltype(&VwAllocProc), VwAllocProcRtn>);
static_assert(std::is_same_v<decltype(&VwFreeProc), VwFreeProcRtn>);
static_assert(std::is_same_v<decltype(&VwSetUser), VwSetUserRtn>);
static_assert(std::is_same_v<decltype(&VwSetSoRtn), VwSetSoRtnRtn>);
static_assert(std::is_same_v<decltype(&VwStreamClose), VwStreamCloseRtn>);
static_assert(std::is_same_v<decltype(&VwStreamReadRecord), VwStreamReadRecordRtn>);
static_assert(std::is_same_v<decltype(&VwDoSpecial), VwDoSpecialRtn>);
// The call that fills the table is reached by name, so its type is written out here; the second
// argument is a 16-bit entry count.
static_assert(std::is_same_v<decltype(&VwGetRtns), void (*)(VwRoutine *, uint16_t)>);
static_assert(std::is_same_v<decltype(&SODummy), int32_t (*)()>);
static_assert(std::is_same_v<decltype(&SUAlloc), void *(*)(uint32_t, int32_t)>);

// Information ids.
static_assert(VW_INFO_SAVE_SIZE == 1 && VW_INFO_DATA_SIZE == 2 && VW_INFO_OVERLAY_SIZE == 5);
static_assert(VW_INFO_FILTER_COUNT == 6 && VW_INFO_FILTER_IDS == 7 && VW_INFO_BUILD_DATE == 8);
static_assert(VW_INFO_BUILD_TIME == 9 && VW_INFO_12 == 12);

// Output routine ids and the types the filter calls them with.
static_assert(SO_CHAR == 1 && SO_SPECIAL == 3 && SO_ATTR == 4 && SO_INDENTS == 7);
static_assert(SO_TABS_BEGIN == 8 && SO_TABS_END == 9 && SO_TAB == 10 && SO_MARGINS == 11);
static_assert(SO_BREAK == 13 && SO_SECTION == 26 && SO_ID_COUNT == 65);
// These are values of the first argument to SO_BREAK, not output ids, so they may overlap with
// SO_CHAR and others.
static_assert(SO_BREAK_PARAGRAPH == 1 && SO_BREAK_DOCUMENT == 2);
// Every output type ends in the two user words and returns int32_t, whatever comes before them.
static_assert(std::is_same_v<SoCharRtn, int32_t (*)(int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoSpecialRtn, int32_t (*)(int32_t, int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoAttrRtn, int32_t (*)(int32_t, int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoIndentsRtn, int32_t (*)(int32_t, int32_t, int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoTabsBeginRtn, int32_t (*)(VwUser, VwUser)>);
static_assert(std::is_same_v<SoTabsEndRtn, int32_t (*)(VwUser, VwUser)>);
static_assert(std::is_same_v<SoTabRtn, int32_t (*)(const SoTabStop *, VwUser, VwUser)>);
static_assert(std::is_same_v<SoMarginsRtn, int32_t (*)(int32_t, int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoBreakRtn, int32_t (*)(int32_t, int32_t, VwUser, VwUser)>);
static_assert(std::is_same_v<SoSectionRtn, int32_t (*)(int32_t, VwUser, VwUser)>);

}  // namespace
}  // namespace samna::test
