// SPDX-License-Identifier: BSD-2-Clause
// A converter's lifetime against the calls running on it: a cancel from another thread stops a
// running read and every later call until it is cleared; freeing under a running call cancels
// and waits for it, or, from inside one of its own callbacks, frees once the call returns; a
// call on a converter from inside its own callback is refused; conversions nested in a
// callback, each with a converter of its own, do not disturb one another. The thread preset runs
// these under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "converting.h"

namespace samna::test {
namespace {

// A document of 40,000 paragraphs over many IndexPages.
const TempFile &longDocument() {
  static const TempFile file([] {
    writer::Records body;
    for (int i = 0; i < 40000; ++i) body.text("Paragraph " + std::to_string(i) + " of a long document.\x11");
    return documentOf(body, {});
  }());
  return file;
}

const std::string kLetter = std::string(SAMNA_EXAMPLES) + "/letter.sam";

struct Reading {
  explicit Reading(samna_converter *c) : converter(c) {}
  samna_converter *converter;
  std::atomic<uint64_t> paragraphs{0};
  std::atomic<bool> started{false};
  // What the callback does besides counting.
  std::function<int(const samna_paragraph *)> also;
};

int onParagraph(void *user, const samna_paragraph *p) {
  auto &r = *static_cast<Reading *>(user);
  r.paragraphs.fetch_add(1);
  r.started.store(true);
  std::this_thread::sleep_for(std::chrono::microseconds(20));
  return r.also ? r.also(p) : 0;
}

samna_result *readAll(Reading &reading, const std::string &path) {
  const samna_input input{path.c_str(), -1, nullptr};
  return samna_read(reading.converter, &input, onParagraph, &reading);
}

void waitForStart(const Reading &r) {
  while (!r.started.load()) std::this_thread::yield();
}

int appendTo(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

std::string textOf(samna_converter *converter, const std::string &path) {
  std::string out;
  const samna_input input{path.c_str(), -1, nullptr};
  samna_result *r = samna_convert(converter, &input, SAMNA_FORMAT_TEXT, nullptr, appendTo, &out);
  EXPECT_EQ(samna_result_status(r), SAMNA_OK) << samna_result_message(r);
  samna_result_free(r);
  return out;
}

TEST(ConverterLifetime, ACancelStopsTheRunningReadAndLaterCallsUntilCleared) {
  ConverterPtr converter = makeConverter();
  Reading reading(converter.get());
  samna_result *result = nullptr;
  std::thread reader([&] { result = readAll(reading, longDocument().path()); });
  waitForStart(reading);
  samna_converter_cancel(converter.get(), 1);
  reader.join();
  EXPECT_EQ(samna_result_status(result), SAMNA_ERROR_CANCELLED);
  EXPECT_STREQ(samna_result_reason(result), "cancelled");
  EXPECT_LT(reading.paragraphs.load(), 40000u);
  samna_result_free(result);

  Reading again(converter.get());
  result = readAll(again, kLetter);
  EXPECT_EQ(samna_result_status(result), SAMNA_ERROR_CANCELLED);
  EXPECT_EQ(again.paragraphs.load(), 0u);
  samna_result_free(result);

  samna_converter_cancel(converter.get(), 0);
  EXPECT_FALSE(textOf(converter.get(), kLetter).empty());
}

TEST(ConverterLifetime, FreeingUnderARunningReadCancelsItAndWaits) {
  samna_converter *converter = makeConverter().release();
  Reading reading(converter);
  samna_result *result = nullptr;
  std::thread reader([&] { result = readAll(reading, longDocument().path()); });
  waitForStart(reading);
  samna_converter_free(converter);  // returns once the read has
  reader.join();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(samna_result_status(result), SAMNA_ERROR_CANCELLED);
  samna_result_free(result);
}

TEST(ConverterLifetime, FreeingFromInsideACallbackFreesWhenTheCallReturns) {
  samna_converter *converter = makeConverter().release();
  Reading reading(converter);
  reading.also = [&](const samna_paragraph *) {
    if (reading.paragraphs.load() == 3) samna_converter_free(converter);
    return 0;
  };
  samna_result *result = readAll(reading, longDocument().path());
  EXPECT_EQ(samna_result_status(result), SAMNA_ERROR_CANCELLED);
  EXPECT_LT(reading.paragraphs.load(), 40000u);
  samna_result_free(result);
}

TEST(ConverterLifetime, ACallOnTheConverterFromItsOwnCallbackIsRefused) {
  ConverterPtr converter = makeConverter();
  Reading reading(converter.get());
  int inner = -1;
  std::string innerMessage;
  reading.also = [&](const samna_paragraph *) {
    if (inner != -1) return 0;
    std::string out;
    const samna_input input{kLetter.c_str(), -1, nullptr};
    samna_result *r = samna_convert(converter.get(), &input, SAMNA_FORMAT_TEXT, nullptr, appendTo, &out);
    inner = samna_result_status(r);
    innerMessage = samna_result_message(r);
    samna_result_free(r);
    return 0;
  };
  samna_result *result = readAll(reading, kLetter);
  EXPECT_EQ(samna_result_status(result), SAMNA_OK);
  EXPECT_EQ(inner, SAMNA_ERROR_ARGUMENT);
  EXPECT_NE(innerMessage.find("busy"), std::string::npos) << innerMessage;
  samna_result_free(result);
}

// Each nested conversion has a converter, and so a file image, of its own: the outer read and
// every inner one give what they give alone.
TEST(ConverterLifetime, ConversionsNestedInACallbackDoNotDisturbEachOther) {
  const std::string longPath = std::string(SAMNA_EXAMPLES) + "/long.sam";
  ConverterPtr outer = makeConverter();
  ConverterPtr inner = makeConverter();
  const std::string outerAlone = textOf(outer.get(), longPath);
  const std::string innerAlone = textOf(inner.get(), longPath);
  std::string nested;
  int differing = 0;
  struct Nest {
    samna_converter *inner;
    const std::string *path, *alone;
    int *differing;
  } nest{inner.get(), &longPath, &innerAlone, &differing};
  const auto write = [](void *user, const void *data, size_t size) -> int {
    auto *n = static_cast<std::pair<Nest *, std::string *> *>(user);
    n->second->append(static_cast<const char *>(data), size);
    // Every write of the outer conversion runs a whole inner one.
    if (textOf(n->first->inner, *n->first->path) != *n->first->alone) ++*n->first->differing;
    return 0;
  };
  std::pair<Nest *, std::string *> user{&nest, &nested};
  const samna_input input{longPath.c_str(), -1, nullptr};
  samna_options options;
  samna_options_init(&options, sizeof options);
  samna_result *r = samna_convert_with(outer.get(), &input, SAMNA_FORMAT_HTML, &options, write, &user);
  EXPECT_EQ(samna_result_status(r), SAMNA_OK);
  samna_result_free(r);
  std::string html;
  samna_result *plain = samna_convert_with(outer.get(), &input, SAMNA_FORMAT_HTML, &options, appendTo, &html);
  samna_result_free(plain);
  EXPECT_EQ(nested, html);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace samna::test
