// SPDX-License-Identifier: BSD-2-Clause
// Opening an input for the converter: a path or a descriptor, checked to be a regular file,
// measured and hashed, and wrapped in a BlockFile the filter reads through.
#pragma once

#include <cstdint>
#include <string>

#include "loading/file_image.h"
#include "report/sha256.h"
#include "samna/convert.h"
#include "samna/samna.h"

namespace samna::convert {

struct InputFile {
  BlockFile *file = nullptr;  // owned: closed by close()
  std::string name;           // for messages and titles
  std::string path;           // empty for a descriptor
  uint64_t size = 0;
  std::string sha256;
  int status = SAMNA_OK;
  std::string error;             // with the name, when status is not SAMNA_OK
  const char *reason = nullptr;  // the report's word for the failure: "unreadable", "not-regular"

  InputFile() = default;
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  ~InputFile() { close(); }
  void close();
  // Puts the file back at its start, for a second pass over it.
  void rewind();
  // Another BlockFile over the same file, with a position of its own, for a pass on another
  // thread; the caller closes it. Null when the file is not open or the descriptor runs out.
  BlockFile *another() const;

  int fd = -1;  // the descriptor `file` reads, owned by it
};

// Opens the input; on failure `status` is SAMNA_ERROR_INPUT (or SAMNA_ERROR_ARGUMENT). Without
// `hash`, the file is measured by its status only, and hashInput() reads it later.
void openInput(const samna_input *input, InputFile &opened, bool hash = true);
// Reads the open file once for its SHA-256 and its size; false, with the status and error set,
// when it cannot be read.
bool hashInput(InputFile &opened);
// Reads the image of the open file (loading/file_image.h); a file the image holds whole then
// measures what it holds. False, with the status and error set, when it cannot be read.
bool loadImage(InputFile &opened, FileImage &image);
// Puts the file's image into `hash`, then, when the image does not hold the whole file, the rest
// of it read from the file; sets the file's size and SHA-256. False, with the status and error
// set, when it cannot be read.
bool hashInput(InputFile &opened, const FileImage &image, Sha256 &hash);

// The last path component of a name, for titles.
std::string baseName(const std::string &name);

}  // namespace samna::convert
