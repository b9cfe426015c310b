// SPDX-License-Identifier: BSD-2-Clause
// Finding and checking the filter: the path given, then $SAMNA_FILTER; a library that is not the
// filter, or is another filter, is refused with a message naming it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "converting.h"

namespace samna::test {
namespace {

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate what getenv returned. The name is
  // kept as a pointer and must outlive the object, as a string literal does.
  ScopedEnv(const char *name, const char *value) : name_(name) {
    if (const char *old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // An empty old_ stands for a variable that was not set, so it is removed again.
    if (old_.empty()) unsetenv(name_);
    else setenv(name_, old_.c_str(), 1);
  }

 private:
  const char *name_;
  std::string old_;
};

struct Loaded {
  int status;
  std::string error;
  std::string path;
};

// Copies the error and path into strings, because the converter is freed on return. When there is
// no identity, path stays empty.
Loaded load(const char *path) {
  ConverterPtr converter(samna_converter_new(path, nullptr));
  Loaded loaded{samna_converter_status(converter.get()), samna_converter_error(converter.get()), ""};
  if (const samna_filter_identity *id = samna_converter_identity(converter.get())) loaded.path = id->path;
  return loaded;
}

TEST(FilterLoading, TheGivenPathLoadsAndReportsTheFiltersIdentity) {
  ConverterPtr converter(samna_converter_new(SAMNA_FILTER_PATH, nullptr));
  ASSERT_EQ(samna_converter_status(converter.get()), SAMNA_OK);
  const samna_filter_identity *id = samna_converter_identity(converter.get());
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->filter_id, 1011u);
  EXPECT_STREQ(id->build_date, "Oct 12 1995");
  EXPECT_STREQ(id->build_time, "17:02:50");
  // A SHA-256 is 32 bytes, hence 64 hex digits.
  EXPECT_EQ(std::string(id->sha256).size(), 64u);
  EXPECT_STREQ(id->charset, "CP437");
}

TEST(FilterLoading, TheEnvironmentIsUsedWhenNoPathIsGivenAndAGivenPathWinsOverIt) {
  {
    // The variable names a missing file, so the load with a given path can succeed only if that
    // path wins. The inner scope restores the variable before the second ScopedEnv sets it.
    ScopedEnv env("SAMNA_FILTER", "/nonexistent/libsamna.so.0");
    const Loaded fromEnv = load(nullptr);
    EXPECT_EQ(fromEnv.status, SAMNA_ERROR_FILTER_MISSING);
    EXPECT_NE(fromEnv.error.find("/nonexistent/libsamna.so.0"), std::string::npos) << fromEnv.error;
    EXPECT_EQ(load(SAMNA_FILTER_PATH).status, SAMNA_OK);
  }
  ScopedEnv env("SAMNA_FILTER", SAMNA_FILTER_PATH);
  EXPECT_EQ(load(nullptr).status, SAMNA_OK);
}

TEST(FilterLoading, AMissingOrForeignLibraryIsRefusedWithItsName) {
  const Loaded missing = load("/nonexistent/libsamna.so.0");
  EXPECT_EQ(missing.status, SAMNA_ERROR_FILTER_MISSING);
  // The file bears the name of a real library, so it is its content that gets it refused.
  TempFile notALibrary(writer::bytesOf("not an ELF file"), "libsamna.so.0");
  const Loaded foreign = load(notALibrary.path().c_str());
  EXPECT_EQ(foreign.status, SAMNA_ERROR_FILTER_MISSING);
  EXPECT_NE(foreign.error.find(notALibrary.path()), std::string::npos) << foreign.error;
}

// The fake loads as a library and answers the queries, so the status is a misfit, not a missing
// filter.
TEST(FilterLoading, AFilterWithAnotherIdDoesNotFit) {
  const Loaded other = load(SAMNA_FAKE_FILTER);
  EXPECT_EQ(other.status, SAMNA_ERROR_FILTER_MISFIT);
  EXPECT_NE(other.error.find("filter id 1012, expected 1011"), std::string::npos) << other.error;
}

}  // namespace
}  // namespace samna::test
