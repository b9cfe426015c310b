// Whether a file is a Samna document, and what is damaged or unusual in it.
#include <unistd.h>

#include "api/session.h"

namespace samna::convert {

void assess(InputFile &file, samna_result &result) {
  uint8_t signature[2] = {};
  uint32_t got = 0;
  file.rewind();
  if (file.file->read(file.file, signature, sizeof signature, &got) == 0 && got == 2 &&
      signature[0] == 0x1A && signature[1] == 0x53) {
    result.confidence = "probably";
  } else {
    result.confidence = "no";
    result.warnings.add("note", "not a Samna document", -1, -1);
  }
  file.rewind();
}

}  // namespace samna::convert
