// The lines of a migration report: a first line describing the run, then one JSON object per
// input, each written whole with its newline.
#include <nlohmann/json.hpp>

#include <string>

#include "api/converter.h"
#include "api/result.h"

namespace samna::convert {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kReportSchema = 1;

bool validUtf8(const std::string &s) {
  try {
    (void)Json(s).dump();
    return true;
  } catch (const Json::exception &) {
    return false;
  }
}

std::string hex(const std::string &bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

Json offsetOrNull(int64_t offset) { return offset >= 0 ? Json(offset) : Json(nullptr); }

Json warningsOf(const samna_result &result) {
  Json list = Json::array();
  for (const Warning &w : result.warnings.items) {
    list.push_back({{"kind", w.kind},
                    {"message", w.message},
                    {"stream_offset", offsetOrNull(w.streamOffset)},
                    {"file_offset", offsetOrNull(w.fileOffset)}});
  }
  return list;
}

int writeLine(const Json &line, samna_write_fn write, void *user) {
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  return write(user, text.data(), text.size()) == 0 ? SAMNA_OK : SAMNA_ERROR_OUTPUT;
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" int samna_report_header(const samna_converter *converter, const char *toolVersion,
                                   const char *optionsJson, samna_write_fn write, void *user) {
  if (converter == nullptr || write == nullptr || converter->status != SAMNA_OK) return SAMNA_ERROR_ARGUMENT;
  const samna_filter_identity &id = converter->identity;
  Json options = Json::object();
  if (optionsJson != nullptr) {
    options = Json::parse(optionsJson, nullptr, false);
    if (options.is_discarded()) return SAMNA_ERROR_ARGUMENT;
  }
  Json line = {{"schema", kReportSchema},
               {"record", "run"},
               {"tool", toolVersion != nullptr ? toolVersion : ""},
               {"converter", samna_convert_version()},
               {"filter",
                {{"path", id.path},
                 {"sha256", id.sha256},
                 {"id", id.filter_id},
                 {"build_date", id.build_date},
                 {"build_time", id.build_time}}},
               {"charset", id.charset},
               {"options", options}};
  return writeLine(line, write, user);
}

extern "C" int samna_report_line(const char *path, const char *statusWord, const char *outputPath,
                                 const samna_result *result, samna_write_fn write, void *user) {
  if (path == nullptr || statusWord == nullptr || write == nullptr) return SAMNA_ERROR_ARGUMENT;
  const std::string p = path;
  Json line = {{"schema", kReportSchema}, {"record", "file"}, {"path", p}};
  // A path that is not UTF-8 is kept losslessly beside its readable form.
  if (!validUtf8(p)) line["path_hex"] = hex(p);
  line["status"] = statusWord;
  line["output"] = outputPath != nullptr ? Json(outputPath) : Json(nullptr);
  if (result != nullptr) {
    line["message"] = result->status != SAMNA_OK ? Json(result->message) : Json(nullptr);
    line["confidence"] = result->confidence;
    line["bytes_in"] = result->bytesIn;
    line["bytes_out"] = result->bytesOut;
    line["sha256_in"] = result->sha256In.empty() ? Json(nullptr) : Json(result->sha256In);
    line["sha256_out"] = result->sha256Out.empty() ? Json(nullptr) : Json(result->sha256Out);
    line["paragraphs"] = result->paragraphs;
    line["characters"] = result->characters;
    line["warnings"] = warningsOf(*result);
  }
  return writeLine(line, write, user);
}
