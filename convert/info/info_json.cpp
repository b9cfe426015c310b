// SPDX-License-Identifier: BSD-2-Clause
// info as JSON. The keys and their order, for scripts that read it:
//
//   schema        2
//   file          the name given; file_hex beside it, the name's bytes in hex, when they are
//                 not UTF-8
//   mime          "application/x-samna", or null when the confidence is "no"
//   confidence    "yes", "probably" or "no"
//   checks        {signature, data_inside, entries_inside, marker_at_start, records_parse}:
//                 the checks behind the confidence, each true or false
//   size          the file's size in bytes
//   index_pages   IndexPages the stream steps through, their IndexBlocks inside the file
//   data_blocks   their used entries (a block listed twice counts twice)
//   stream_bytes  logical bytes up to the end record, or to the end of the data
//   records       {type: count}, by type number: "text_line" (1), "ruler" (3), "body_start"
//                 (254), "end" (255), any other type by its number; only types that occur
//   rulers        {records, entries}
//   text_lines    {total, text, pairs}: text lines read after the body start, by variant
//   paragraphs    paragraphs a conversion delivers
//   characters    characters a conversion delivers (the report's and Python's count)
//   text_codes    codes other than paragraph ends in the text lines the walk reads
//   attributes    names of the attributes switched on somewhere, in the meaning table's order
//   body_start    true or false
//   end_record    true or false
//   stray_bytes   bytes dropped where a record marker was expected
//   damage        [{message, stream_offset, file_offset}], in stream order; an offset the
//                 stream never reaches is null
//   notes         the same for what is allowed but unusual
//   repairs       the same for what salvage repaired (empty without salvage)
//   limit         {message, stream_offset, file_offset} when reading stopped at the stream
//                 limit, else null
//   salvage       what a repaired view holds ({kept, dropped, carved, joins, gaps, lost_pages,
//                 bridges, stream_bytes}) when the file was read through one, else null
//   dropped       findings beyond the first 1000, counted and not listed
//
// An input that cannot be read has a line of its own: {schema, file, [file_hex,] error, reason}.
#include <nlohmann/json.hpp>

#include "info/info.h"
#include "info/record_names.h"
#include "model/meaning.h"

namespace samna::convert {
namespace {

using Json = nlohmann::ordered_json;

Json offset(int64_t value) { return value < 0 ? Json(nullptr) : Json(value); }

Json findings(const Warnings &all, std::string_view kind) {
  Json list = Json::array();
  for (const Warning &w : all.items) {
    if (w.kind != kind) continue;
    list.push_back(
        {{"message", w.message}, {"stream_offset", offset(w.streamOffset)}, {"file_offset", offset(w.fileOffset)}});
  }
  return list;
}

Json records(const info::StreamContents &c) {
  Json out = Json::object();
  for (size_t type = 0; type < c.records.size(); ++type) {
    if (c.records[type] != 0) out[info::recordTypeName(static_cast<uint8_t>(type))] = c.records[type];
  }
  return out;
}

Json attributes(Attrs bits) {
  Json out = Json::array();
  for (const AttributeMeaning &m : attributeMeanings()) {
    if ((bits & m.bit) != 0) out.push_back(m.name);
  }
  return out;
}

Json limitOf(const Warnings &all) {
  for (const Warning &w : all.items) {
    if (w.kind == info::kLimit) {
      return {{"message", w.message}, {"stream_offset", offset(w.streamOffset)}, {"file_offset", offset(w.fileOffset)}};
    }
  }
  return nullptr;
}

constexpr int kInfoSchema = 2;

bool validUtf8(std::string_view s) {
  try {
    (void)Json(std::string(s)).dump();
    return true;
  } catch (const Json::exception &) {
    return false;
  }
}

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

void putName(Json &j, std::string_view name) {
  j["file"] = std::string(name);
  if (!validUtf8(name)) j["file_hex"] = hex(name);
}

void putLine(const Json &j, Sink &out) {
  out.put(j.dump(-1, ' ', false, Json::error_handler_t::replace));
  out.put('\n');
}

Json checks(const InfoChecks &c) {
  return {{"signature", c.signature},
          {"data_inside", c.dataInside},
          {"entries_inside", c.entriesInside},
          {"marker_at_start", c.markerAtStart},
          {"records_parse", c.recordsParse}};
}

}  // namespace

void writeInfoJson(const InfoReport &report, std::string_view name, Sink &out) {
  const info::StreamContents &c = report.contents;
  const std::string_view mime = mimeType(report.confidence);
  Json j;
  j["schema"] = kInfoSchema;
  putName(j, name);
  j["mime"] = mime.empty() ? Json(nullptr) : Json(mime);
  j["confidence"] = confidenceWord(report.confidence);
  j["checks"] = checks(report.checks);
  j["size"] = report.size;
  j["index_pages"] = report.indexPages;
  j["data_blocks"] = report.dataBlocks;
  j["stream_bytes"] = c.streamBytes;
  j["records"] = records(c);
  j["rulers"] = {{"records", c.rulerRecords}, {"entries", c.rulerEntries}};
  j["text_lines"] = {{"total", c.textLines + c.pairsLines}, {"text", c.textLines}, {"pairs", c.pairsLines}};
  j["paragraphs"] = report.paragraphs;
  j["characters"] = report.characters;
  j["text_codes"] = c.textCodes;
  j["attributes"] = attributes(report.attributes);
  j["body_start"] = c.bodyStart;
  j["end_record"] = c.endRecord;
  j["stray_bytes"] = c.strayBytes;
  j["damage"] = findings(report.findings, "damage");
  j["notes"] = findings(report.findings, "note");
  j["repairs"] = findings(report.findings, "salvage");
  j["limit"] = limitOf(report.findings);
  j["salvage"] = report.salvageJson.empty() ? Json(nullptr) : Json::parse(report.salvageJson);
  j["dropped"] = report.findings.dropped;
  putLine(j, out);
}

void writeInfoError(std::string_view name, std::string_view message, const char *reason, Sink &out) {
  Json j;
  j["schema"] = kInfoSchema;
  putName(j, name);
  j["error"] = std::string(message);
  j["reason"] = reason != nullptr ? Json(reason) : Json(nullptr);
  putLine(j, out);
}

}  // namespace samna::convert
