// Whether a file is a Samna document, and what is damaged or unusual in it: the core's own walk
// of the file, before the filter reads it.
#include "api/session.h"
#include "info/info.h"

namespace samna::convert {

void assess(InputFile &file, samna_result &result) {
  file.rewind();
  const InfoReport report = inspect(file.file, file.size);
  file.rewind();
  result.confidence = confidenceWord(report.confidence);
  if (report.confidence == Confidence::kNo) {
    result.warnings.add("note", "not a Samna document", -1, -1);
  }
  for (const Warning &w : report.findings.items) result.warnings.add(w.kind, w.message, w.streamOffset, w.fileOffset);
}

}  // namespace samna::convert
