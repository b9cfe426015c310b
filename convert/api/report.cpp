// SPDX-License-Identifier: BSD-2-Clause
// The lines of a migration report: a first line describing the run, one JSON object per entry
// (an input, or a stale temporary removed), each written whole with its newline, and a closing
// record. Readers ignore keys they do not know, so new keys keep the schema; a key that changes
// meaning would raise it.
#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "api/converter.h"
#include "api/result.h"

namespace samna::convert {
namespace {

using Json = nlohmann::ordered_json;

// Builds each report record as an ordered JSON object, so that keys appear in the order they are
// added, and passes it to the caller's write function as one line. The exported writers check
// their arguments first, fill the object through the small helpers and end in writeLine, which
// turns a failed write into a status. Structures from the caller are copied only as far as their
// size field says, over zeroed defaults. Nothing is kept between calls, so putting the header
// first and the summary last is up to the caller.
constexpr int kReportSchema = 1;

// Uses the JSON library as the checker: dump() in its default strict mode throws on a string that
// is not valid UTF-8. The lines themselves are dumped in another mode, which does not throw for
// this.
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
  // Taken as unsigned char because a plain char may be negative, and its shifted value would then
  // index before the table. Byte 0xE9 gives "e" and then "9".
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

// A path as the report keeps it: readable, and its bytes beside it when they are not UTF-8.
void putPath(Json &line, const char *key, const char *path) {
  // A missing path still gets its key, with null, and no hex key.
  if (path == nullptr) {
    line[key] = nullptr;
    return;
  }
  const std::string p = path;
  line[key] = p;
  // The readable form loses bytes when the line is written, so the hex is the exact one. Under
  // "output", the bytes 63 61 66 E9 also give "output_hex" with "636166e9".
  if (!validUtf8(p)) line[std::string(key) + "_hex"] = hex(p);
}

// A negative offset means there is none; 0 is a real position and is kept.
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
  // An indent of -1 keeps the object on one line, and newlines inside strings are escaped, so the
  // one added here is the only one. Invalid UTF-8 becomes the replacement character instead of
  // throwing.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // Object and newline go out in a single call, so the callback is never handed half a line.
  return write(user, text.data(), text.size()) == 0 ? SAMNA_OK : SAMNA_ERROR_OUTPUT;
}

// UTC, ISO 8601, to the second.
std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // The reentrant form, since gmtime shares one static buffer between threads.
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string workingFolder() {
  std::string folder(4096, '\0');
  // ERANGE means the buffer was too small, so it doubles from 4096. The last try is at 2 MiB: 1
  // MiB does not yet exceed the bound, 2 MiB does. Any other error gives an empty string at once.
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE || folder.size() > (1u << 20)) return {};
    folder.resize(folder.size() * 2);
  }
  // Cuts off the zero bytes left after the path.
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

struct Reason {
  const char *word;
  const char *message;
};

// Every reason a line that is not "converted" may give, with its words for a person.
constexpr std::array<Reason, 22> kReasons = {{
    {"not-samna", "not a Samna document"},
    {"exists", "the output exists already"},
    {"collision", "another input has this output"},
    {"duplicate", "the same file as an earlier input, with the same output"},
    {"not-regular", "not a regular file"},
    {"symlink", "a symbolic link, not followed"},
    {"unreadable", "cannot be read"},
    {"name-too-long", "the output's name is longer than the file system allows"},
    {"output", "the output cannot be written"},
    {"is-input", "the output would replace the input itself"},
    {"damaged", "a damaged document"},
    {"limit", "reading stopped at the stream limit"},
    {"strict", "warnings, which fail a file under --strict"},
    {"external", "a program the format needs is missing or failed"},
    {"memory", "out of memory"},
    {"cancelled", "cancelled"},
    {"interrupted", "the run was interrupted"},
    {"aborted", "the run ended early: a problem for the whole run"},
    {"stale-temporary", "a temporary file a run that was killed left behind"},
    {"filter", "the filter library is missing or does not fit"},
    {"charset", "unknown or multi-byte charset"},
    {"failed", "the conversion failed"},
}};

const char *reasonMessage(const char *word) {
  if (word == nullptr) return nullptr;
  for (const Reason &r : kReasons) {
    // Each row needs a word, because strcmp cannot take null. The array's declared count must
    // therefore match its rows: a larger one would add rows with null pointers.
    if (std::strcmp(r.word, word) == 0) return r.message;
  }
  return nullptr;
}

// A missing result counts as not failed, so callers may dereference the result once this is true.
bool failedResult(const samna_result *result) { return result != nullptr && result->status != SAMNA_OK; }

// The reason and message of a line: what the caller gives, else the result's failure, else
// the reason's own words.
void putReason(Json &line, const samna_report_entry &e) {
  const char *reason = e.reason;
  // The result is asked only when the caller gave no reason. An entry with the reason "exists", no
  // message and no result gets "the output exists already" from the table below.
  if (reason == nullptr && failedResult(e.result)) reason = samna_result_reason(e.result);
  line["reason"] = reason != nullptr ? Json(reason) : Json(nullptr);
  if (e.message != nullptr) {
    line["message"] = e.message;
  } else if (failedResult(e.result)) {
    line["message"] = e.result->message;
  } else if (const char *words = reasonMessage(reason)) {
    line["message"] = words;
  } else {
    line["message"] = nullptr;
  }
}

void putCounts(Json &line, const samna_result &result, bool written) {
  line["confidence"] = result.confidence;
  line["salvaged"] = result.salvaged;
  line["bytes_in"] = result.bytesIn;
  line["sha256_in"] = result.sha256In.empty() ? Json(nullptr) : Json(result.sha256In);
  // Only an output that is on disk with exactly those bytes is described.
  if (written) {
    // Left out altogether when nothing was written, rather than set to null.
    line["bytes_out"] = result.bytesOut;
    line["sha256_out"] = result.sha256Out.empty() ? Json(nullptr) : Json(result.sha256Out);
  }
  line["paragraphs"] = result.paragraphs;
  line["characters"] = result.characters;
  line["warnings"] = warningsOf(result);
  line["warnings_dropped"] = result.warnings.dropped;
}

}  // namespace
}  // namespace samna::convert

using namespace samna::convert;

extern "C" int samna_report_header(const samna_converter *converter, const char *toolVersion, const char *optionsJson,
                                   samna_write_fn write, void *user) {
  // A converter that failed to load is turned away because its identity was never filled in.
  if (converter == nullptr || write == nullptr || converter->status != SAMNA_OK) return SAMNA_ERROR_ARGUMENT;
  const samna_filter_identity &id = converter->identity;
  Json options = Json::object();
  if (optionsJson != nullptr) {
    // Parsed with exceptions off: malformed text gives a discarded value, which is tested next, so
    // nothing is thrown at a C caller from here.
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
               {"options", options},
               {"started", utcNow()}};
  const std::string folder = workingFolder();
  // If the folder cannot be found, this is an empty string and not null.
  putPath(line, "cwd", folder.c_str());
  return writeLine(line, write, user);
}

// The form with fixed arguments. It has no reason key, and with a result it writes the output's
// size and hash whatever the status, where samna_report_entry_write does so only for an output
// marked as written.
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

namespace samna::convert {
namespace {

// Zeroes a structure of the caller's `size` (no more than ours) and sets its size.
template <typename Structure>
void initialise(Structure *s, size_t size) {
  // Too small to hold even the size field, so nothing is written.
  if (s == nullptr || size < sizeof s->size) return;
  Structure zero{};
  zero.size = size < sizeof zero ? size : sizeof zero;
  // Writes no more than the caller's structure holds. If ours had 80 bytes, a caller's 48 would
  // get 48 bytes zeroed and size 48; a caller's 200 would get 80 and size 80.
  std::memcpy(s, &zero, zero.size);
}

}  // namespace
}  // namespace samna::convert

extern "C" void samna_report_entry_init(samna_report_entry *entry, size_t size) { initialise(entry, size); }

extern "C" int samna_report_entry_write(const samna_report_entry *given, samna_write_fn write, void *user) {
  // The structure must reach at least to the end of path. A status beyond the caller's size stays
  // null in the copy and is refused below.
  if (given == nullptr || write == nullptr || given->size < offsetof(samna_report_entry, path) + sizeof(char *)) {
    return SAMNA_ERROR_ARGUMENT;
  }
  samna_report_entry e;
  samna_report_entry_init(&e, sizeof e);
  // Fields past the caller's size keep their zeros, and anything past ours is ignored.
  std::memcpy(&e, given, given->size < sizeof e ? given->size : sizeof e);
  if (e.path == nullptr || e.status == nullptr) return SAMNA_ERROR_ARGUMENT;
  Json line = {{"schema", kReportSchema}, {"record", e.record != nullptr ? e.record : "file"}};
  putPath(line, "path", e.path);
  line["status"] = e.status;
  putReason(line, e);
  putPath(line, "output", e.output);
  // The output's size and hash need both the written flag and an output path.
  if (e.result != nullptr) putCounts(line, *e.result, e.output_written != 0 && e.output != nullptr);
  return writeLine(line, write, user);
}

// Lets a caller list the words by counting up from 0 until null comes back.
extern "C" const char *samna_report_reason(size_t i) { return i < kReasons.size() ? kReasons[i].word : nullptr; }

extern "C" const char *samna_report_reason_message(const char *reason) { return reasonMessage(reason); }

extern "C" void samna_report_summary_init(samna_report_summary *summary, size_t size) { initialise(summary, size); }

extern "C" int samna_report_summary_write(const samna_report_summary *given, samna_write_fn write, void *user) {
  // Only the size field is required; counts the caller's structure does not reach are reported as
  // 0.
  if (given == nullptr || write == nullptr || given->size < sizeof(size_t)) return SAMNA_ERROR_ARGUMENT;
  samna_report_summary s;
  samna_report_summary_init(&s, sizeof s);
  std::memcpy(&s, given, given->size < sizeof s ? given->size : sizeof s);
  Json counts = {{"converted", s.converted}, {"warnings", s.warnings}, {"skipped", s.skipped},
                 {"failed", s.failed},       {"planned", s.planned},   {"removed", s.removed}};
  Json line = {{"schema", kReportSchema},           {"record", "end"},      {"counts", counts},
               {"interrupted", s.interrupted != 0}, {"finished", utcNow()}, {"elapsed_seconds", s.elapsed_seconds}};
  return writeLine(line, write, user);
}
