// SPDX-License-Identifier: BSD-2-Clause
#include "options_json.h"

#include <samna/convert.h>

#include <cstdint>

namespace samna::cli {
namespace {

// Builds JSON text by appending to strings. optionsJson joins fixed keys with values from the
// small helpers, and text values go through jsonString. That one walks its input with utf8Length,
// hands single-byte characters to appendEscaped and copies longer sequences as they are, so its
// result is well-formed UTF-8 whatever bytes a path holds. No state is kept between calls.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char kHex[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t utf8Length(std::string_view s) {
  // `s` must not be empty, as its first byte is read unchecked. The cast matters where char is
  // signed: 0xC3 would otherwise compare as a negative number.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and 0xF5 and up would pass U+10FFFF,
  // so none of them is a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  // Four lead bytes narrow the second byte: after 0xE0 and 0xF0 a lower one would be overlong,
  // after 0xED a higher one a surrogate (ED A0 80 would be U+D800), after 0xF4 a higher one would
  // pass U+10FFFF.
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  // The size is tested first, so that a sequence cut off by the end of the text gives 0 and
  // byte(1) is not read past it.
  if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void appendEscaped(std::string &out, char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  const auto byte = static_cast<uint8_t>(c);
  if (byte < 0x20 || byte == 0x7F) {
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    return;
  }
  out += c;
}

// An empty value is written as null, not as an empty string.
std::string jsonStringOrNull(const std::string &value) { return value.empty() ? "null" : jsonString(value); }

std::string jsonBool(bool value) { return value ? "true" : "false"; }

std::string jsonArray(const std::vector<std::string> &values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonString(values[i]);
  }
  return out + "]";
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  while (!bytes.empty()) {
    const size_t length = utf8Length(bytes);
    // One byte is dropped, not the whole length the lead byte promised, so a good character after
    // a bad byte survives: E9 41 gives U+FFFD and then "A".
    if (length == 0) {
      out += kReplacement;
      bytes.remove_prefix(1);
    } else if (length == 1) {
      appendEscaped(out, bytes[0]);
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return out + "\"";
}

// `jobs` is a parameter of its own because options.jobs may be 0, for one per core.
std::string optionsJson(const ConvertOptions &options, unsigned jobs) {
  std::string out = "{";
  out += "\"to\":" + jsonString(options.to);
  out += ",\"charset\":" + jsonString(options.charset);
  out += ",\"width\":" + std::to_string(options.widthColumns);
  out += ",\"offsets\":" + jsonBool(options.offsets);
  out += ",\"layout\":" + jsonBool(options.layout);
  out += ",\"strict\":" + jsonBool(options.strict);
  out += ",\"skip_existing\":" + jsonBool(options.skipExisting);
  out += ",\"accept_any\":" + jsonBool(options.acceptAny);
  out += ",\"dry_run\":" + jsonBool(options.dryRun);
  out += ",\"salvage\":" + (options.salvage.empty() ? std::string("null") : jsonString(options.salvage));
  // Null, the string "none" or a number. This is streamLimit, not the text given, so the numbers
  // must have been read before this call.
  out += ",\"max_stream\":" + (options.streamLimit == SAMNA_STREAM_DEFAULT     ? std::string("null")
                               : options.streamLimit == SAMNA_STREAM_UNLIMITED ? std::string("\"none\"")
                                                                               : std::to_string(options.streamLimit));
  out += ",\"output\":" + jsonStringOrNull(options.output);
  out += ",\"recursive\":" + jsonArray(options.folders);
  out += ",\"filter\":" + jsonStringOrNull(options.filter);
  out += ",\"jobs\":" + std::to_string(jobs);
  return out + "}";
}

}  // namespace samna::cli
