// SPDX-License-Identifier: BSD-2-Clause
// The logical byte stream: the data blocks in the order of the index, block change after the
// 512th byte of each.
#include "storage/byte_stream.h"

extern "C" int32_t sam_getbyte(CharFile *f, SamProc *context) { return samna::storage::getByte(f, context); }

extern "C" int32_t sam_getint(CharFile *f, SamProc *context) { return samna::storage::getWord(f, context); }
