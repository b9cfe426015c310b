// info for a person: one aligned line per fact, then the findings one per line.
#include <string>

#include "info/info.h"
#include "info/record_names.h"
#include "model/meaning.h"

namespace samna::convert {
namespace {

constexpr size_t kLabelWidth = 13;

std::string counted(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void line(Sink &out, std::string_view label, std::string_view value) {
  out.put(label);
  out.put(std::string(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' '));
  out.put(value);
  out.put('\n');
}

std::string recordList(const info::StreamContents &c) {
  uint64_t total = 0;
  std::string parts;
  for (size_t type = 0; type < c.records.size(); ++type) {
    if (c.records[type] == 0) continue;
    total += c.records[type];
    parts += (parts.empty() ? "" : ", ") + std::to_string(c.records[type]) + " " +
             info::recordTypeName(static_cast<uint8_t>(type));
  }
  return total == 0 ? "none" : std::to_string(total) + ": " + parts;
}

std::string attributeList(Attrs bits) {
  std::string out;
  for (const AttributeMeaning &m : attributeMeanings()) {
    if ((bits & m.bit) != 0) out += (out.empty() ? "" : ", ") + std::string(m.name);
  }
  return out.empty() ? "none" : out;
}

std::string confidenceLine(Confidence confidence) {
  const std::string_view mime = mimeType(confidence);
  return std::string(confidenceWord(confidence)) +
         (mime.empty() ? " (not a Samna document)" : " (" + std::string(mime) + ")");
}

void findingLines(Sink &out, const Warnings &all, std::string_view kind, const char *label) {
  uint64_t n = 0;
  for (const Warning &w : all.items) n += w.kind == kind ? 1 : 0;
  line(out, label, n == 0 ? "none" : std::to_string(n));
  for (const Warning &w : all.items) {
    if (w.kind != kind) continue;
    out.put("  ");
    out.put(w.streamOffset < 0 ? "not reached" : "stream " + std::to_string(w.streamOffset));
    out.put(w.fileOffset < 0 ? "" : ", file " + std::to_string(w.fileOffset));
    out.put(": ");
    out.put(w.message);
    out.put('\n');
  }
}

}  // namespace

void writeInfoText(const InfoReport &report, std::string_view name, Sink &out) {
  const info::StreamContents &c = report.contents;
  line(out, "file", name);
  line(out, "confidence", confidenceLine(report.confidence));
  line(out, "size", counted(report.size, "byte", "bytes") + ", " +
                        counted(report.indexPages, "IndexPage", "IndexPages") + ", " +
                        counted(report.dataBlocks, "data block", "data blocks"));
  line(out, "stream", counted(c.streamBytes, "byte", "bytes") +
                          (c.strayBytes == 0 ? "" : ", " + counted(c.strayBytes, "stray byte", "stray bytes")));
  line(out, "records", recordList(c));
  line(out, "rulers", counted(c.rulerRecords, "record", "records") + ", " +
                          counted(c.rulerEntries, "entry", "entries"));
  line(out, "text lines", std::to_string(c.textLines + c.pairsLines) + ": " +
                              std::to_string(c.textLines) + " text, " + std::to_string(c.pairsLines) + " pairs");
  line(out, "paragraphs", std::to_string(c.paragraphs));
  line(out, "characters", std::to_string(c.characters));
  line(out, "attributes", attributeList(report.attributes));
  findingLines(out, report.findings, "damage", "damage");
  findingLines(out, report.findings, "note", "notes");
  if (report.findings.dropped != 0) {
    line(out, "more", counted(report.findings.dropped, "finding", "findings") + " not listed");
  }
}

}  // namespace samna::convert
