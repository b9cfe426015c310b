// SPDX-License-Identifier: BSD-2-Clause
// info for a person: one aligned line per fact, then the findings one per line.
#include <string>

#include "info/info.h"
#include "info/record_names.h"
#include "model/meaning.h"
#include "report/printable.h"

namespace samna::convert {
namespace {

// The longest labels here, such as "paragraphs" and "confidence", have 10 characters, so at least
// three spaces separate them from their values.
constexpr size_t kLabelWidth = 13;

// Only exactly 1 takes the singular, so zero reads "0 bytes".
std::string counted(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void line(Sink &out, std::string_view label, std::string_view value) {
  out.put(label);
  // The widths are compared before they are subtracted, because size_t would wrap for a label
  // longer than the column; such a label still gets one space. "size" gets 9.
  out.put(std::string(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' '));
  out.put(value);
  out.put('\n');
}

// Types come in ascending number order and types that never occur are left out. Three text lines
// and one end record give "4: 3 text_line, 1 end".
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
    // The names follow the order of attributeMeanings(), not the order in which the document
    // switches the attributes on.
    if ((bits & m.bit) != 0) out += (out.empty() ? "" : ", ") + std::string(m.name);
  }
  return out.empty() ? "none" : out;
}

std::string confidenceLine(Confidence confidence) {
  const std::string_view mime = mimeType(confidence);
  // An empty media type stands for a confidence of "no", so the two can't disagree on the line.
  return std::string(confidenceWord(confidence)) +
         (mime.empty() ? " (not a Samna document)" : " (" + std::string(mime) + ")");
}

// Gives the bytes in hex and then as text: 50 4B 03 04 becomes 50 4B 03 04 ("PK.."). Only headSize
// bytes are shown, since the rest of head is zero filling that was not read from the file.
std::string hexBytes(const InfoReport &report) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out, shown;
  for (size_t i = 0; i < report.headSize; ++i) {
    const uint8_t b = report.head[i];
    if (i > 0) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
    // Bytes outside printable ASCII become dots, so control bytes of a binary file don't reach the
    // output.
    shown += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
  }
  return out + " (\"" + shown + "\")";
}

// Which check rated the file no Samna document, in words.
std::string whyNot(const InfoReport &report) {
  // The tests run in the order judge() uses and the first that fails gives the reason. The last
  // return needs no test of its own: when the other three checks hold, only a missing marker can
  // have led to "no". A new ground for "no" in judge() needs its own sentence here.
  const InfoChecks &c = report.checks;
  if (report.size < info::kBlockSize) {
    return "the file is " + counted(report.size, "byte", "bytes") +
           " long, shorter than the 512 bytes of the smallest Samna document";
  }
  if (!c.signature) {
    return "it does not begin with the bytes 1A 53 that begin every Samna document; it begins with " + hexBytes(report);
  }
  if (!c.dataInside) {
    return "its first block lists no block of text that lies inside the file (IndexPage 0 names no data "
           "block that begins inside the file)";
  }
  return "its text does not begin with a record, as a document's does (no record marker F5 where the "
         "document's data begins)";
}

// Goes over the list twice, because the count is printed before the findings it counts. Findings
// that were dropped are not in the items, so they are missing from this count too.
void findingLines(Sink &out, const Warnings &all, std::string_view kind, const char *label) {
  uint64_t n = 0;
  for (const Warning &w : all.items) n += w.kind == kind ? 1 : 0;
  line(out, label, n == 0 ? "none" : std::to_string(n));
  for (const Warning &w : all.items) {
    if (w.kind != kind) continue;
    out.put("  ");
    // A negative offset means the stream never gets there. Each offset is tested by itself, so a
    // finding may show "not reached" and still name a place in the file.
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
  line(out, "file", printable(name));
  line(out, "confidence", confidenceLine(report.confidence));
  // What describes a document says nothing of a file of another kind.
  if (report.confidence == Confidence::kNo) return line(out, "why", whyNot(report));
  line(out, "size",
       counted(report.size, "byte", "bytes") + ", " + counted(report.indexPages, "IndexPage", "IndexPages") + ", " +
           counted(report.dataBlocks, "data block", "data blocks"));
  line(out, "stream",
       counted(c.streamBytes, "byte", "bytes") +
           (c.strayBytes == 0 ? "" : ", " + counted(c.strayBytes, "stray byte", "stray bytes")));
  line(out, "records", recordList(c));
  line(out, "rulers",
       counted(c.rulerRecords, "record", "records") + ", " + counted(c.rulerEntries, "entry", "entries"));
  // The total is added up here because the walk counts the two variants apart. Text line records
  // met before the body start are in neither, so it can be lower than the text_line count under
  // "records".
  line(out, "text lines",
       std::to_string(c.textLines + c.pairsLines) + ": " + std::to_string(c.textLines) + " text, " +
           std::to_string(c.pairsLines) + " pairs");
  // This count and the next are the caller's, not the walk's own tally in contents, and read 0
  // when the caller set none.
  line(out, "paragraphs", std::to_string(report.paragraphs));
  line(out, "characters", std::to_string(report.characters));
  line(out, "attributes", attributeList(report.attributes));
  findingLines(out, report.findings, "damage", "damage");
  findingLines(out, report.findings, "note", "notes");
  // Unlike damage and notes, the limit has no line at all when it was not reached.
  for (const Warning &w : report.findings.items) {
    if (w.kind == info::kLimit) line(out, "limit", w.message);
  }
  // Repairs are listed only for a file read through a repaired view, even when there are none to
  // count.
  if (!report.salvageWords.empty()) {
    line(out, "salvage", report.salvageWords);
    findingLines(out, report.findings, "salvage", "repairs");
  }
  if (report.findings.dropped != 0) {
    line(out, "more", counted(report.findings.dropped, "finding", "findings") + " not listed");
  }
}

}  // namespace samna::convert
