// SPDX-License-Identifier: BSD-2-Clause
// The filter's output calls as the converter receives them: one virtual routine per output id,
// called in the order the filter makes the calls.
#pragma once

#include <cstdint>

#include "samna/samna.h"

namespace samna::convert {

// Where the filter stands while it makes a call.
class ReadPosition {
 public:
  virtual ~ReadPosition() = default;
  // The filter's own position: the file offset its character buffer tells, which counts on past
  // the end of the file with every byte asked for there (the event trace shows it as it is).
  virtual uint32_t fileOffset() const = 0;
  // The file offset of the last byte the filter took, inside the file; -1 before any.
  virtual int64_t lastByteOffset() const = 0;
  // How far into the logical stream it has read, as far as the host can tell; -1 if unknown.
  virtual int64_t streamOffset() const = 0;
};

class FilterCalls {
 public:
  virtual ~FilterCalls() = default;
  virtual void character(int32_t ch) = 0;
  virtual void special(int32_t a, int32_t b) = 0;
  virtual void attribute(int32_t code, int32_t state) = 0;
  virtual void indents(int32_t left, int32_t right, int32_t first) = 0;
  virtual void tabsBegin() = 0;
  virtual void tab(const SoTabStop &stop) = 0;
  virtual void tabsEnd() = 0;
  virtual void margins(int32_t left, int32_t right) = 0;
  // kind 1: a paragraph break; 2: the document's end. The converter always answers 0.
  virtual void paragraphBreak(int32_t kind, int32_t second) = 0;
  virtual void section(int32_t value) = 0;
  // The host stopped the read (a cancel, the stream limit): called when it stops it, before the
  // filter's last calls, so that its end of the document and the -1 of finished() mean that and
  // not the document's end or damage.
  virtual void stoppedByHost() {}
  // The read ended: result 0 at the document's end, -1 when the data ended inside a record.
  virtual void finished(int32_t readResult) = 0;

  // Salvage joined the text across missing data before the next call: a receiver that keeps
  // the text marks it there.
  virtual void gap() {}

  // A receiver may take the filter's characters through a routine of its own, called with the
  // receiver as its first user value, instead of through character(); null: character().
  virtual SoCharRtn characterRoutine() const { return nullptr; }

  // Set by the reader before the first call.
  const ReadPosition *position = nullptr;
  // Set by a receiver that wants no more: the next paragraph break ends the read.
  bool stop = false;
};

}  // namespace samna::convert
