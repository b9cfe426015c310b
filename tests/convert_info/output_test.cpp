// The two forms of the report, byte for byte.
#include <gtest/gtest.h>

#include <iostream>

#include "info_support.h"

namespace samna::test {
namespace {

TEST(InfoOutput, Dump) {
  const Bytes ok = packed(sampleRecords());
  std::cout << jsonOf(inspectBytes(ok), "letter.sam") << textOf(inspectBytes(ok), "letter.sam");
  Bytes bad = ok;
  bad.resize(512 + 200);
  std::cout << jsonOf(inspectBytes(bad), "cut\xff.sam") << textOf(inspectBytes(bad), "cut.sam");
  std::cout << jsonOf(inspectBytes(Bytes{}), "empty") << textOf(inspectBytes(Bytes{}), "empty");
}

}  // namespace
}  // namespace samna::test
