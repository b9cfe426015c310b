// SPDX-License-Identifier: BSD-2-Clause
// The calls that take the options that grow: a caller's options read as far as it knows them,
// the stream limit that stops a chain listing the same blocks again and again (without calling
// it damage), the formats a converter can make now, and the report's entries and closing record.
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>

#include "converting.h"

namespace samna::test {
namespace {

using Json = nlohmann::json;

// Drives the option-taking calls through convertWith, which copies a result's warnings and output
// into an Outcome and frees the result, so tests can compare conversions side by side. The stream
// tests build block images by hand, whose index pages name a few blocks thousands of times, and
// check where reading stops. The rest vary the size field of the options, compare warning offsets
// with a file's length, hide programs by changing PATH, and parse report lines back as JSON.
// Collected bytes go through appendTo, whose user pointer must be a std::string.
int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// The three vectors run in parallel: index i is the same warning in each.
struct Outcome {
  int status = SAMNA_OK;
  std::string output;
  std::vector<std::string> kinds, messages;
  std::vector<int64_t> fileOffsets;
};

// Null options are passed on as they are; the tests use that for a conversion with defaults.
Outcome convertWith(const std::string &path, int format, const samna_options *options) {
  ConverterPtr converter = makeConverter();
  Outcome o;
  const samna_input input{path.c_str(), -1, nullptr};
  samna_result *r = samna_convert_with(converter.get(), &input, format, options, appendTo, &o.output);
  o.status = samna_result_status(r);
  for (size_t i = 0; i < samna_result_warning_count(r); ++i) {
    o.kinds.emplace_back(samna_result_warning_kind(r, i));
    o.messages.emplace_back(samna_result_warning_message(r, i));
    o.fileOffsets.push_back(samna_result_warning_file_offset(r, i));
  }
  samna_result_free(r);
  return o;
}

// A block of records that fills its 512 bytes exactly: the records, then one the reader skips.
Bytes filledBlock(writer::Records records) {
  // The 4 is what the filling record takes besides its pad: after 30 bytes of records the pad is
  // 512 - 30 - 4 = 478. The records must not exceed 508 bytes, or the unsigned subtraction wraps.
  const size_t pad = writer::kBlockSize - records.size() - 4;
  records.record(2, Bytes(pad, 'x'));
  return records.bytes();
}

// `pages` IndexPages, each listing block 1 (a bold paragraph) and block 2 (a plain one) on
// every entry, the last page's last entry block 3 (the end record): a logical stream of
// pages × 253 blocks from a file that holds three blocks of data.
Bytes relistedChain(uint32_t pages) {
  writer::Image image;
  image.setBlock(1, filledBlock(std::move(writer::Records().bodyStart().text("bold\x11", 0x40))));
  image.setBlock(2, filledBlock(std::move(writer::Records().text("plain\x11"))));
  image.setBlock(3, writer::Records().end().bytes());
  for (uint32_t p = 0; p < pages; ++p) {
    const bool last = p + 1 == pages;
    // The second field is 1 on each page but the last, where 0 ends the chain.
    writer::IndexBlock index{writer::kSignature, static_cast<int16_t>(last ? 0 : 1), 0, {}};
    for (int e = 0; e < 253; ++e) index.entries.push_back(static_cast<int16_t>(e % 2 == 0 ? 1 : 2));
    // Entry 252, the last of 253, is even and so named block 1; here the end record takes its
    // place and no paragraph is lost besides that one.
    if (last) index.entries.back() = 3;
    image.setIndex(p, index);
  }
  return image.bytes();
}

// One file is read under three limits. The chain gives 40 × 253 = 10120 blocks of 512 bytes, about
// 5.2 million bytes, so a limit of 100000 cuts it short just as the default does. Each cut must
// give exactly one "limit" warning, and no case may give a "damage" warning.
TEST(StreamLimit, ARelistingChainStopsAtTheLimitWithoutDamage) {
  const TempFile file(relistedChain(40));
  struct Case {
    const char *name;
    uint64_t maxStream;
    bool limited;
  };
  for (const Case c : {Case{"default", SAMNA_STREAM_DEFAULT, true}, Case{"given", 100000, true},
                       Case{"none", SAMNA_STREAM_UNLIMITED, false}}) {
    SCOPED_TRACE(c.name);
    samna_options options;
    // Fills in the defaults and the size field, so a test sets just the fields it is about.
    samna_options_init(&options, sizeof options);
    options.max_stream = c.maxStream;
    const Outcome o = convertWith(file.path(), SAMNA_FORMAT_TEXT, &options);
    EXPECT_EQ(o.status, SAMNA_OK);
    int limits = 0;
    for (size_t i = 0; i < o.kinds.size(); ++i) {
      EXPECT_NE(o.kinds[i], "damage") << o.messages[i];
      limits += o.kinds[i] == "limit" ? 1 : 0;
    }
    EXPECT_EQ(limits, c.limited ? 1 : 0);
    // A paragraph a block; the default limit is 4 × the 43 blocks the chain names.
    const size_t lines = static_cast<size_t>(std::count(o.output.begin(), o.output.end(), '\n'));
    if (c.maxStream == SAMNA_STREAM_DEFAULT) {
      // The 43 blocks are 40 index pages and 3 data blocks. Four times that is 172, and the bounds
      // accept 170 to 173 lines, so the exact block at which reading stops is left open.
      EXPECT_GE(lines, 4u * 43 - 2);
      EXPECT_LE(lines, 4u * 43 + 1);
    }
    if (!c.limited) {
      // Without a limit each of the 10120 entries gives a paragraph except the last, the end
      // record: 10119 lines.
      EXPECT_EQ(lines, 40u * 253 - 1);
    }
  }
}

// The paragraph reading stopped in ends as stopped, not as the document's end.
TEST(StreamLimit, TheLastParagraphEndsWhereReadingStopped) {
  writer::Image image;
  // Block 1 ends one paragraph and opens a second that block 2 only prolongs, as neither "no end "
  // nor "and on " holds the paragraph end code \x11.
  image.setBlock(1, filledBlock(std::move(writer::Records().bodyStart().text("a paragraph\x11").text("no end "))));
  image.setBlock(2, filledBlock(std::move(writer::Records().text("and on "))));
  for (uint32_t p = 0; p < 40; ++p) {
    writer::IndexBlock index{writer::kSignature, static_cast<int16_t>(p + 1 < 40 ? 1 : 0), 0, {}};
    // Block 1 comes first on each page and would end the open paragraph when listed again, so the
    // limit has to fall within the first page.
    index.entries.push_back(1);
    for (int e = 1; e < 253; ++e) index.entries.push_back(2);
    image.setIndex(p, index);
  }
  const TempFile file(image.bytes());
  ConverterPtr converter = makeConverter();
  samna_options options;
  samna_options_init(&options, sizeof options);
  // 20000 bytes reach into the 40th block (39 × 512 = 19968), far short of the first page's 253.
  // Block 1 is therefore read once, and exactly two paragraphs come out.
  options.max_stream = 20000;
  std::vector<int> ends;
  // Without captures the lambda converts to the plain function pointer the C call takes, so the
  // vector travels through user. Returning 0 lets the read go on.
  const auto onParagraph = [](void *user, const samna_paragraph *p) {
    static_cast<std::vector<int> *>(user)->push_back(p->end);
    return 0;
  };
  const samna_input input{file.path().c_str(), -1, nullptr};
  samna_result *r = samna_read_with(converter.get(), &input, &options, onParagraph, &ends);
  EXPECT_EQ(samna_result_status(r), SAMNA_OK);
  samna_result_free(r);
  // Stops the test here if the count is wrong, before ends is indexed.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], SAMNA_END_BREAK);
  EXPECT_EQ(ends[1], SAMNA_END_STOPPED);
}

// A caller built against an older header knows fewer fields: the rest take their defaults.
TEST(ExtendedOptions, FieldsPastTheCallersSizeTakeTheirDefaults) {
  const std::string path = std::string(SAMNA_EXAMPLES) + "/report.sam";
  samna_options options;
  samna_options_init(&options, sizeof options);
  EXPECT_EQ(options.size, sizeof options);
  const Outcome plain = convertWith(path, SAMNA_FORMAT_TEXT, nullptr);
  options.width = 20;
  options.max_stream = 1;  // never read: past the size given
  // The size ends right after title. The width of 20 still counts, which the difference from plain
  // shows, while max_stream lies beyond it and takes its default, so the output must equal that of
  // whole.
  options.size = offsetof(samna_options, title) + sizeof options.title;
  const Outcome narrow = convertWith(path, SAMNA_FORMAT_TEXT, &options);
  EXPECT_EQ(narrow.status, SAMNA_OK);
  EXPECT_NE(narrow.output, plain.output);
  samna_options whole;
  samna_options_init(&whole, sizeof whole);
  whole.width = 20;
  EXPECT_EQ(narrow.output, convertWith(path, SAMNA_FORMAT_TEXT, &whole).output);
  // A size of 2 is refused as a bad argument rather than answered with defaults throughout.
  options.size = 2;
  EXPECT_EQ(convertWith(path, SAMNA_FORMAT_TEXT, &options).status, SAMNA_ERROR_ARGUMENT);
}

// Offsets name bytes inside the file: the damaged example ends inside a line of text.
TEST(WarningOffsets, EveryFileOffsetLiesInsideTheFile) {
  const std::string path = std::string(SAMNA_EXAMPLES) + "/damaged.sam";
  const Outcome o = convertWith(path, SAMNA_FORMAT_TEXT, nullptr);
  // Without a warning the loop below would check nothing and the test would pass.
  ASSERT_FALSE(o.fileOffsets.empty());
  FILE *f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  for (size_t i = 0; i < o.fileOffsets.size(); ++i) EXPECT_LT(o.fileOffsets[i], size) << o.messages[i];
}

// Hides external programs by pointing PATH at a folder that does not exist. The text format is
// checked first, with PATH untouched, and must be available; PDF must then fail with a message
// that names the package.
TEST(FormatCheck, AFormatThatNeedsAMissingProgramSaysWhichPackage) {
  ConverterPtr converter = makeConverter();
  samna_result *text = samna_converter_check_format(converter.get(), SAMNA_FORMAT_TEXT);
  EXPECT_EQ(samna_result_status(text), SAMNA_OK);
  samna_result_free(text);
  // Copied into a string, because setenv may invalidate the pointer getenv returned.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  samna_result *pdf = samna_converter_check_format(converter.get(), SAMNA_FORMAT_PDF);
  // Restored before the expectations, so the rest of the process gets its PATH back whatever they
  // find.
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(samna_result_status(pdf), SAMNA_ERROR_EXTERNAL);
  EXPECT_NE(std::string(samna_result_message(pdf)).find("libreoffice-writer-nogui"), std::string::npos);
  samna_result_free(pdf);
}

// Writes one entry and parses it back. The line must end in a newline, and text that is not valid
// JSON makes parse throw, which fails the test.
Json entryLine(const samna_report_entry &entry) {
  std::string line;
  EXPECT_EQ(samna_report_entry_write(&entry, appendTo, &line), SAMNA_OK);
  EXPECT_EQ(line.back(), '\n');
  return Json::parse(line);
}

// The same entry is written twice, first as failed and then as converted, to show that naming an
// output is not enough: its size and hash appear only once output_written is set.
TEST(ReportEntries, ReasonsMessagesAndOnlyTheOutputsOnDisk) {
  ConverterPtr converter = makeConverter();
  const std::string path = std::string(SAMNA_EXAMPLES) + "/letter.sam";
  const samna_input input{path.c_str(), -1, nullptr};
  std::string out;
  samna_result *r = samna_convert(converter.get(), &input, SAMNA_FORMAT_TEXT, nullptr, appendTo, &out);

  samna_report_entry e;
  samna_report_entry_init(&e, sizeof e);
  e.path = "in/letter.sam";
  e.status = "failed";
  e.reason = "strict";
  e.output = "out/letter.txt";
  // The entry refers to r, so r is freed only after the last line written from e.
  e.result = r;
  Json failed = entryLine(e);
  EXPECT_EQ(failed["reason"], "strict");
  EXPECT_EQ(failed["message"], samna_report_reason_message("strict"));
  EXPECT_FALSE(failed.contains("bytes_out"));
  EXPECT_FALSE(failed.contains("sha256_out"));
  EXPECT_EQ(failed["characters"], samna_result_characters(r));

  e.status = "converted";
  e.reason = nullptr;
  e.output_written = 1;
  Json converted = entryLine(e);
  EXPECT_TRUE(converted["reason"].is_null());
  EXPECT_EQ(converted["bytes_out"], out.size());
  EXPECT_EQ(converted["salvaged"], false);

  samna_report_entry skipped;
  samna_report_entry_init(&skipped, sizeof skipped);
  // A lone E9 byte is not valid UTF-8, which JSON text has to be, so the entry gives the path in
  // hex: 69 6e 2f is "in/", and e9 stands unchanged before 2e, the dot.
  skipped.path = "in/caf\xE9.sam";
  skipped.status = "skipped";
  skipped.reason = "symlink";
  skipped.output = "out/caf\xE9.txt";
  Json bytes = entryLine(skipped);
  EXPECT_EQ(bytes["path_hex"], "696e2f636166e92e73616d");
  EXPECT_EQ(bytes["output_hex"], "6f75742f636166e92e747874");
  EXPECT_EQ(bytes["message"], "a symbolic link, not followed");
  samna_result_free(r);

  // The list of reasons ends at the first null, and each one before it needs a message.
  for (size_t i = 0; samna_report_reason(i) != nullptr; ++i) {
    EXPECT_NE(samna_report_reason_message(samna_report_reason(i)), nullptr) << samna_report_reason(i);
  }
}

TEST(ReportEntries, TheClosingRecordCountsAndTimes) {
  samna_report_summary s;
  samna_report_summary_init(&s, sizeof s);
  s.converted = 3;
  s.failed = 1;
  s.interrupted = 1;
  // 2.5 is exact in binary, so it can be compared for equality after the trip through JSON.
  s.elapsed_seconds = 2.5;
  std::string line;
  ASSERT_EQ(samna_report_summary_write(&s, appendTo, &line), SAMNA_OK);
  const Json j = Json::parse(line);
  EXPECT_EQ(j["record"], "end");
  EXPECT_EQ(j["counts"]["converted"], 3);
  EXPECT_EQ(j["counts"]["failed"], 1);
  EXPECT_EQ(j["interrupted"], true);
  EXPECT_EQ(j["elapsed_seconds"], 2.5);
  // The finishing time differs from run to run, so only its length is checked.
  EXPECT_EQ(j["finished"].get<std::string>().size(), 20u);
}

}  // namespace
}  // namespace samna::test
