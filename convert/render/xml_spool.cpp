// SPDX-License-Identifier: BSD-2-Clause
#include "render/xml_spool.h"

namespace samna::convert {

// Appends the buffer to the file and empties it even after a failure, which sticks until finish(),
// due before piece(), reports it.
void XmlSpool::drain() {
  if (!failed_) failed_ = !file_.open() || !file_.append(buffer_);
  buffer_.clear();
}

bool XmlSpool::finish() {
  if (file_.isOpen() && !buffer_.empty()) drain();
  return !failed_;
}

PartPiece XmlSpool::piece() {
  if (file_.isOpen()) return {{}, &file_};
  return {buffer_, nullptr};
}

}  // namespace samna::convert
